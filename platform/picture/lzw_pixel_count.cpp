#include "platform/picture/lzw_pixel_count.h"

#include <bit>
#include <cstring>

namespace picture {

namespace {

// Eight bytes, the first lowest.
uint64_t LoadLowFirst(const uint8_t* p) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, sizeof word);
  } else {
    for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
  }
  return word;
}

// Both walks hold at least 56 bits, or every byte there is. From eight bytes
// at once: the bits of bytes loaded but not counted are put again, in the same
// place, when they are counted.
inline void RefillFromEight(uint64_t& held, int& heldBits, const uint8_t*& p) {
  held |= LoadLowFirst(p) << heldBits;
  p += (63 - heldBits) >> 3;
  heldBits |= 56;
}

// The last bytes, one at a time.
inline void RefillTail(uint64_t& held, int& heldBits, const uint8_t*& p, const uint8_t* stop) {
  for (; heldBits <= 56 && p != stop; heldBits += 8) held |= uint64_t{*p++} << heldBits;
}

}  // namespace

LzwPixelCount::LzwPixelCount(int minCodeSize, uint64_t wanted) : wanted_(wanted) {
  if (minCodeSize < 0 || minCodeSize > 8 || wanted == 0) {
    final_ = true;
    return;
  }
  minBits_ = minCodeSize;
  clear_ = 1 << minCodeSize;
  end_ = clear_ + 1;
  for (int i = 0; i < clear_; ++i) lengths_[static_cast<size_t>(i)] = 1;
  lengths_[static_cast<size_t>(clear_)] = 0;
  lengths_[static_cast<size_t>(end_)] = 0;
  lengths_[static_cast<size_t>(end_ + 1)] = 0;  // read, and not taken, when it comes first
  nextEntry_ = end_ + 1;
  codeBits_ = minBits_ + 1;
  widenAt_ = 1 << codeBits_;
}

// giflib counts a running code with every code it reads and widens the codes
// after it once that passes the largest code of the width. While the table
// grows, the running code is one past the entry the next code makes; it stops
// at one past a full table.
bool LzwPixelCount::Feed(const uint8_t* bytes, size_t count) {
  if (final_) return false;
  // The state in locals, as the bytes read could be any of the members.
  uint64_t held = held_;
  int heldBits = heldBits_;
  int codeBits = codeBits_;
  uint64_t mask = (uint64_t{1} << codeBits) - 1;
  int nextEntry = nextEntry_;
  int widenAt = widenAt_;
  Table table = table_;
  uint64_t pixels = pixels_;
  const uint64_t wanted = wanted_;
  const int clear = clear_;
  uint16_t* const lengths = lengths_.data();
  const uint8_t* p = bytes;
  const uint8_t* const stop = bytes + count;
  bool done = false;
  while (!done) {
    if (stop - p >= 8) {
      RefillFromEight(held, heldBits, p);
    } else {
      RefillTail(held, heldBits, p, stop);
      if (heldBits < codeBits) break;
    }
    while (heldBits >= codeBits) {
      const int code = static_cast<int>(held & mask);
      held >>= codeBits;
      heldBits -= codeBits;
      const uint32_t length = code <= nextEntry ? lengths[code] : 0;
      if (length != 0 && table == Table::kGrowing) {
        // The common case. The code makes the entry that was next (the last
        // code's string and one pixel more); the code after it makes this
        // code's string and one pixel more.
        pixels += length;
        lengths[++nextEntry] = static_cast<uint16_t>(length + 1);
        if (nextEntry >= widenAt) {
          if (codeBits < kMaxCodeBits) {
            ++codeBits;
            mask = mask * 2 + 1;
            widenAt = codeBits < kMaxCodeBits ? 1 << codeBits : kCodes;
          } else {
            table = Table::kFull;
            nextEntry = kCodes - 1;
          }
        }
        if (pixels < wanted) continue;
        done = true;
        break;
      }
      if (code == clear) {
        table = Table::kFresh;
        nextEntry = end_ + 1;
        codeBits = minBits_ + 1;
        mask = (uint64_t{1} << codeBits) - 1;
        widenAt = 1 << codeBits;
        continue;
      }
      // The end code, or one that no table holds: nothing further is the data's.
      if (length == 0 || (table == Table::kFresh && code >= clear)) {
        done = true;
        break;
      }
      pixels += length;
      if (table == Table::kFresh) {
        // A literal that makes no entry: the next code makes entry end + 1.
        table = Table::kGrowing;
        lengths[nextEntry] = 2;
        if (nextEntry + 1 > widenAt && codeBits < kMaxCodeBits) {
          ++codeBits;
          mask = mask * 2 + 1;
          widenAt = 1 << codeBits;
        }
      }
      if (pixels >= wanted) {
        done = true;
        break;
      }
    }
  }
  held_ = held;
  heldBits_ = heldBits;
  codeBits_ = codeBits;
  nextEntry_ = nextEntry;
  widenAt_ = widenAt;
  table_ = table;
  pixels_ = pixels;
  final_ = done;
  return !done;
}

LzwGuessCheck::LzwGuessCheck(int minCodeSize) {
  if (minCodeSize < 0 || minCodeSize > 8) {
    guessed_ = true;
    final_ = true;
    return;
  }
  minBits_ = minCodeSize;
  clear_ = 1 << minCodeSize;
  nextEntry_ = clear_ + 2;
  codeBits_ = minBits_ + 1;
  widenAt_ = 1 << codeBits_;
}

// The same walk as LzwPixelCount::Feed, with the table's state alone. The hot
// path is one combined test per code; the clear and end codes, the first code
// after a clear, each widening and a full table go the general way.
bool LzwGuessCheck::Feed(const uint8_t* bytes, size_t count) {
  if (final_) return false;
  uint64_t held = held_;
  int heldBits = heldBits_;
  int codeBits = codeBits_;
  uint64_t mask = (uint64_t{1} << codeBits) - 1;
  int nextEntry = nextEntry_;
  int widenAt = widenAt_;
  int limit = limit_;
  bool fresh = fresh_;
  bool full = full_;
  const int clear = clear_;
  const uint8_t* p = bytes;
  const uint8_t* const stop = bytes + count;
  bool done = false;
  auto widen = [&] {
    ++codeBits;
    mask = mask * 2 + 1;
  };
  while (!done) {
    const bool plenty = stop - p >= 8;
    if (plenty) {
      RefillFromEight(held, heldBits, p);
      // Four codes (at most 48 bits) at once while none of them is a rare
      // one: each is shifted out of the same bits, so they do not wait on
      // each other, and one test covers them all.
      if (nextEntry + 3 < limit) {
        const auto at = [&](int i) { return static_cast<int>((held >> (i * codeBits)) & mask); };
        const int c0 = at(0), c1 = at(1), c2 = at(2), c3 = at(3);
        // As integers, or'ed without branches: one test for all eight.
        const auto special = [&](int c) { return int{static_cast<unsigned>(c - clear) < 2}; };
        const auto above = [&](int c, int entry) { return int{c > entry}; };
        const bool rare =
            (special(c0) | special(c1) | special(c2) | special(c3) | above(c0, nextEntry) |
             above(c1, nextEntry + 1) | above(c2, nextEntry + 2) | above(c3, nextEntry + 3)) != 0;
        if (!rare) {
          held >>= 4 * codeBits;
          heldBits -= 4 * codeBits;
          nextEntry += 4;
          continue;
        }
      }
    } else {
      RefillTail(held, heldBits, p, stop);
      if (heldBits < codeBits) break;
    }
    // One code at a time: the one after a refill that the four did not take,
    // or every code of the last bytes.
    do {
      const int code = static_cast<int>(held & mask);
      held >>= codeBits;
      heldBits -= codeBits;
      if (((static_cast<unsigned>(code - clear) < 2) | (code > nextEntry) | (nextEntry >= limit)) ==
          0) {
        ++nextEntry;
        continue;
      }
      if (code == clear) {
        fresh = true;
        full = false;
        nextEntry = clear + 2;
        codeBits = minBits_ + 1;
        mask = (uint64_t{1} << codeBits) - 1;
        widenAt = 1 << codeBits;
        limit = -1;
        continue;
      }
      if (code == clear + 1) {
        done = true;
        break;
      }
      if (fresh) {
        if (code > clear) {
          guessed_ = true;
          done = true;
          break;
        }
        // A literal that makes no entry: the next code makes entry end + 1.
        fresh = false;
        if (nextEntry + 1 > widenAt && codeBits < kMaxCodeBits) {
          widen();
          widenAt = 1 << codeBits;
        }
        limit = widenAt - 1;
        continue;
      }
      if (full) {
        nextEntry = kFullEntry;
        continue;
      }
      if (code > nextEntry) {
        guessed_ = true;
        done = true;
        break;
      }
      if (++nextEntry >= widenAt) {
        if (codeBits < kMaxCodeBits) {
          widen();
          widenAt = codeBits < kMaxCodeBits ? 1 << codeBits : kCodes;
        } else {
          full = true;
          nextEntry = kFullEntry;
          limit = kFullLimit;
          continue;
        }
      }
      limit = widenAt - 1;
    } while (!plenty && heldBits >= codeBits);
  }
  held_ = held;
  heldBits_ = heldBits;
  codeBits_ = codeBits;
  nextEntry_ = nextEntry;
  widenAt_ = widenAt;
  limit_ = limit;
  fresh_ = fresh;
  full_ = full;
  final_ = done;
  return !done;
}

}  // namespace picture
