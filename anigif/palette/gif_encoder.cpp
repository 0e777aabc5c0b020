#include "anigif/palette/gif_encoder.h"

#include <array>
#include <cstring>

namespace anigif {
namespace {

constexpr int32_t kHashSize = 5003;
constexpr int32_t kHashShift = 4;  // hash factor 16: 5003 doubled 4 times reaches 65536
constexpr int32_t kClearCode = 256;
constexpr int32_t kEndCode = 257;
constexpr int32_t kFirstFreeCode = 258;
constexpr int32_t kCodeLimit = 4096;  // one past the largest 12-bit code
constexpr int32_t kMinCodeSize = 8;
constexpr int32_t kPacketData = 254;  // data bytes of a full sub-block
constexpr size_t kRoomNeeded = 260;   // grow when fewer than this many bytes are left
constexpr size_t kRoomStep = 512;

// Packs codes least significant bit first into 254-byte data sub-blocks and
// appends them to the output, growing it as it fills.
class GifCodeWriter {
 public:
  GifCodeWriter(std::vector<uint8_t>& output, size_t outputPos)
      : output_(output), outputPos_(outputPos) {}

  // code >= 0 appends the code at the current width; -1 writes out the pending
  // bits and the last, partly filled sub-block.
  void WriteGifCode(int32_t code) {
    if (code >= 0) {
      pendingBits_ |= static_cast<uint32_t>(code) << pendingCount_;
      pendingCount_ += codeWidth;
      while (pendingCount_ >= 8) {
        packet_[static_cast<size_t>(packetPos_)] = static_cast<uint8_t>(pendingBits_);
        pendingBits_ >>= 8;
        pendingCount_ -= 8;
        if (packetPos_ == kPacketData) {
          packet_[0] = static_cast<uint8_t>(kPacketData);
          MakeRoom();
          std::memcpy(output_.data() + outputPos_, packet_.data(), packet_.size());
          outputPos_ += packet_.size();
          packetPos_ = 0;
        }
        ++packetPos_;
      }
      return;
    }
    if (pendingCount_ != 0) {
      packet_[static_cast<size_t>(packetPos_)] = static_cast<uint8_t>(pendingBits_);
      ++packetPos_;
      pendingBits_ = 0;
      pendingCount_ = 0;
    }
    // Room also when nothing is left to write: the block terminator and the
    // trailer follow at the output position.
    MakeRoom();
    const int32_t m = packetPos_ - 1;
    if (m >= 1) {
      packet_[0] = static_cast<uint8_t>(m);
      std::memcpy(output_.data() + outputPos_, packet_.data(), static_cast<size_t>(m) + 1);
      outputPos_ += static_cast<size_t>(m) + 1;
    }
    packetPos_ = 1;
  }

  size_t OutputPos() const { return outputPos_; }

  int32_t codeWidth = 9;

 private:
  void MakeRoom() {
    // resize keeps the contents and zero-fills; the vector's own capacity
    // doubling keeps the growth linear overall.
    if (output_.size() - 1 < outputPos_ + kRoomNeeded) output_.resize(outputPos_ + kRoomStep + 1);
  }

  std::vector<uint8_t>& output_;
  size_t outputPos_;
  uint32_t pendingBits_ = 0;  // at most 7 bits between codes, 19 while a code goes in
  int32_t pendingCount_ = 0;
  int32_t packetPos_ = 1;  // next free data byte, 1..254
  std::array<uint8_t, kPacketData + 1> packet_{};
};

// The hash table and the code table side by side, so a lookup touches one
// cache line. A free entry has key -1 (every byte 0xFF).
struct HashEntry {
  int32_t key;
  int32_t code;
};
using HashTable = std::array<HashEntry, kHashSize>;

void ResetHashTable(HashTable& table) {
  std::memset(table.data(), 0xFF, sizeof(table));
}

void EncodePixels(const FramePixels& pixels, GifCodeWriter& writer) {
  HashTable table;
  ResetHashTable(table);
  int32_t nextFree = kFirstFreeCode;
  int32_t largest = (1 << writer.codeWidth) - 1;
  writer.WriteGifCode(kClearCode);

  int32_t prefix = pixels.topRow[0];
  for (int32_t r = 0; r < pixels.height; ++r) {
    const uint8_t* row = pixels.topRow + static_cast<intptr_t>(r) * pixels.rowStep;
    for (int32_t x = r == 0 ? 1 : 0; x < pixels.width; ++x) {
      const int32_t c = row[x];
      const int32_t key = (c << 12) + prefix;
      int32_t i = (c << kHashShift) ^ prefix;
      if (table[static_cast<size_t>(i)].key == key) {
        prefix = table[static_cast<size_t>(i)].code;
        continue;
      }
      if (table[static_cast<size_t>(i)].key >= 0) {
        // Secondary probe. An entry holding 0 ends the chain as a free one does.
        const int32_t step = i == 0 ? 1 : kHashSize - i;
        bool found = false;
        for (;;) {
          i -= step;
          if (i < 0) i += kHashSize;
          const HashEntry& e = table[static_cast<size_t>(i)];
          if (e.key == key) {
            prefix = e.code;
            found = true;
            break;
          }
          if (e.key <= 0) break;
        }
        if (found) continue;
      }
      writer.WriteGifCode(prefix);
      prefix = c;
      table[static_cast<size_t>(i)] = HashEntry{key, nextFree};
      if (nextFree > largest) {
        if (nextFree == kCodeLimit) {
          writer.WriteGifCode(kClearCode);  // at 12 bits: the width changes after it
          ResetHashTable(table);
          writer.codeWidth = 9;
          largest = (1 << 9) - 1;
          nextFree = kFirstFreeCode - 1;
        } else {
          ++writer.codeWidth;
          largest = (1 << writer.codeWidth) - 1;
        }
      }
      ++nextFree;
    }
  }
  writer.WriteGifCode(prefix);
  writer.WriteGifCode(kEndCode);
  writer.WriteGifCode(-1);
}

void PutWord(std::vector<uint8_t>& out, size_t at, int32_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<uint8_t> EncodeFrameGif(const FramePixels& pixels, const int32_t* colors, int32_t n,
                                    bool transparent, uint8_t transIndex) {
  const int32_t w = pixels.width;
  const int32_t h = pixels.height;
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF || pixels.topRow == nullptr) return {};
  if (n < 0 || colors == nullptr) n = 0;
  if (n > 256) n = 256;

  std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) + 801, 0);
  static constexpr uint8_t kSignature[6] = {'G', 'I', 'F', '8', '9', 'a'};
  std::memcpy(out.data(), kSignature, sizeof(kSignature));
  PutWord(out, 6, w);
  PutWord(out, 8, h);
  out[10] = 0x87;  // global table of 256 entries
  out[11] = 0;     // background index
  out[12] = 0;     // aspect ratio
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t rgb = static_cast<uint32_t>(colors[i]);
    uint8_t* entry = out.data() + kGifColorTableOffset + 3 * i;
    entry[0] = static_cast<uint8_t>(rgb >> 16);
    entry[1] = static_cast<uint8_t>(rgb >> 8);
    entry[2] = static_cast<uint8_t>(rgb);
  }

  size_t p = kGifControlExtensionOffset;
  if (transparent) {
    static constexpr uint8_t kControl[kGifControlExtensionSize] = {0x21, 0xF9, 0x04, 0x01,
                                                                   0x00, 0x00, 0x00, 0x00};
    std::memcpy(out.data() + p, kControl, sizeof(kControl));
    out[p + 6] = transIndex;
    p += kGifControlExtensionSize;
  }
  out[p] = 0x2C;  // image separator; left and top stay 0
  std::memcpy(out.data() + p + 5, out.data() + 6, 4);
  out[p + 9] = 0;  // no local table, not interlaced
  out[p + 10] = kMinCodeSize;

  GifCodeWriter writer(out, p + 11);
  EncodePixels(pixels, writer);

  const size_t e = writer.OutputPos();
  out[e] = 0x00;      // block terminator
  out[e + 1] = 0x3B;  // trailer
  out.resize(e + 2);
  return out;
}

}  // namespace anigif
