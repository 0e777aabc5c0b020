/*
 * Moves pixels between packed rows and arrays of 32-bit values, one value per pixel. Reading
 * yields either plain colours or, through a converter set up for one source and destination pair,
 * values ready to store in the destination; writing packs such values back and merges them with
 * the row by a bitwise operation. Each depth has its own loop, and the 1-bit paths first step to a
 * byte boundary so that whole bytes can follow. Palette destinations rely on a linear
 * nearest-colour search, which the converter avoids repeating by means of a table or a cache.
 */
#include "platform/gdi/pixel_convert.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/pattern_tables.h"

namespace gdi {

int NearestIndex(const Rgb* table, int count, Rgb c) {
  const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
            b = static_cast<int>(c & 0xFF);
  int best = 0;
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 always replaces it.
  int bestDistance = 1 << 30;
  for (int i = 0; i < count; ++i) {
    const Rgb t = table[i];
    if (t == c) return i;
    const int dr = static_cast<int>((t >> 16) & 0xFF) - r;
    const int dg = static_cast<int>((t >> 8) & 0xFF) - g;
    const int db = static_cast<int>(t & 0xFF) - b;
    const int d = dr * dr + dg * dg + db * db;
    // Strictly less, so that the lower index keeps a tie.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

uint32_t PixelValueOf(const BitmapObject& b, Rgb c) {
  if (b.bitCount > 8) return c & 0xFFFFFFu;
  // The search needs at least one entry, so a count of zero still looks at colour 0.
  return static_cast<uint32_t>(NearestIndex(b.colors, std::max(b.colorCount, 1), c));
}

namespace {

// combine takes the old and the new value and must work bit by bit: the 24-bit and 1-bit cases
// apply it to words or bytes that hold several pixels at once.
template <typename Combine>
void WriteRowWith(int bitCount, uint8_t* row, int x0, int count, const uint32_t* __restrict v,
                  Combine combine) {
  switch (bitCount) {
    case 32: {
      uint32_t* __restrict d = reinterpret_cast<uint32_t*>(row) + x0;
      int n = 0;
      for (; n + 8 <= count; n += 8)  // fixed blocks: vectorised also at -O2
        for (int l = 0; l < 8; ++l) d[n + l] = combine(d[n + l], v[n + l]) & 0xFFFFFFu;
      for (; n < count; ++n) d[n] = combine(d[n], v[n]) & 0xFFFFFFu;
      return;
    }
    case 24: {
      uint8_t* d = row + 3 * static_cast<size_t>(x0);
      int n = 0;
      // Eight pixels are three whole 64-bit words of the row.
      for (; n + 8 <= count; n += 8, d += 24) {
        const uint64_t v0 = v[n] & 0xFFFFFFu, v1 = v[n + 1] & 0xFFFFFFu, v2 = v[n + 2] & 0xFFFFFFu,
                       v3 = v[n + 3] & 0xFFFFFFu, v4 = v[n + 4] & 0xFFFFFFu,
                       v5 = v[n + 5] & 0xFFFFFFu, v6 = v[n + 6] & 0xFFFFFFu,
                       v7 = v[n + 7] & 0xFFFFFFu;
        // Pixels 2 and 5 straddle two words. The shift by 48 keeps the low 16 bits of v2 in the
        // first word, and v2 >> 16 puts its top byte at the start of the second. This counts on
        // little-endian words, matching the byte order of the loop for the remaining pixels.
        const uint64_t w[3] = {v0 | v1 << 24 | v2 << 48, v2 >> 16 | v3 << 8 | v4 << 32 | v5 << 56,
                               v5 >> 8 | v6 << 16 | v7 << 40};
        for (int k = 0; k < 3; ++k) {
          uint64_t old;
          // Copied through memcpy because d can start at any byte offset, not just at a multiple
          // of eight.
          std::memcpy(&old, d + 8 * k, sizeof old);
          const uint64_t out = combine(old, w[k]);
          std::memcpy(d + 8 * k, &out, sizeof out);
        }
      }
      for (; n < count; ++n, d += 3) {
        const uint32_t old = uint32_t{d[0]} | (uint32_t{d[1]} << 8) | (uint32_t{d[2]} << 16);
        const uint32_t out = combine(old, v[n]);
        d[0] = static_cast<uint8_t>(out);
        d[1] = static_cast<uint8_t>(out >> 8);
        d[2] = static_cast<uint8_t>(out >> 16);
      }
      return;
    }
    case 8: {
      uint8_t* d = row + x0;
      for (int n = 0; n < count; ++n) d[n] = static_cast<uint8_t>(combine(d[n], v[n]));
      return;
    }
    default: {
      int n = 0, x = x0;
      // Single pixels up to a byte boundary; the block loops below replace whole bytes at x >> 3
      // and need x to be a multiple of 8.
      for (; n < count && (x & 7) != 0; ++n, ++x) {
        StorePixel(1, row, x, combine(LoadPixel(1, row, x), v[n]));
      }
#if defined(__SSE2__)
      // Sixteen values' low bits gathered by moving each to its lane's sign.
      for (; n + 16 <= count; n += 16, x += 16) {
        const auto bits = [&](int at) {
          return _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + n + at)), 31);
        };
        // Signed saturation keeps each lane's sign while narrowing: 0x80000000 becomes 0x8000,
        // then 0x80, and zero stays zero.
        const __m128i bytes =
            _mm_packs_epi16(_mm_packs_epi32(bits(0), bits(4)), _mm_packs_epi32(bits(8), bits(12)));
        // Bit i of the mask is value i, whereas a row keeps its first pixel in the top bit, hence
        // the reversal: if only the first value is set, mask 0x01 becomes byte 0x80.
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        uint8_t* out = row + (x >> 3);
        out[0] = static_cast<uint8_t>(
            combine(unsigned{out[0]}, unsigned{kPatterns.reverse[mask & 0xFF]}));
        out[1] =
            static_cast<uint8_t>(combine(unsigned{out[1]}, unsigned{kPatterns.reverse[mask >> 8]}));
      }
#endif
      // After the sixteen-pixel loop at most one such block is left; without SSE2 this loop does
      // all the whole bytes.
      for (; n + 8 <= count; n += 8, x += 8) {
        unsigned packed = 0;
        for (int b = 0; b < 8; ++b) packed |= (v[n + b] & 1u) << (7 - b);
        row[x >> 3] = static_cast<uint8_t>(combine(row[x >> 3], packed));
      }
      // Fewer than eight pixels remain, so they are stored one by one to leave the other bits of
      // the last byte alone.
      for (; n < count; ++n, ++x) StorePixel(1, row, x, combine(LoadPixel(1, row, x), v[n]));
    }
  }
}

}  // namespace

void WriteRow(int bitCount, uint8_t* row, int x0, int count, const uint32_t* values, Rop rop) {
  if (count <= 0) return;  // nothing to write, and values may be no array at all
  switch (rop) {
    case Rop::Copy:
      if (bitCount == 32) {
        // Values go in unmasked here, unlike in the And and Or paths, so the caller's top bytes
        // reach the row.
        std::memcpy(reinterpret_cast<uint32_t*>(row) + x0, values, sizeof(uint32_t) * count);
        return;
      }
      WriteRowWith(bitCount, row, x0, count, values, [](auto, auto s) { return s; });
      return;
    case Rop::And:
      WriteRowWith(bitCount, row, x0, count, values, [](auto d, auto s) { return d & s; });
      return;
    case Rop::Or:
      WriteRowWith(bitCount, row, x0, count, values, [](auto d, auto s) { return d | s; });
      return;
  }
}

void ReadColours(const BitmapObject& b, const uint8_t* row, int first, int step, int count,
                 Rgb* out) {
  int x = first;
  switch (b.bitCount) {
    case 8:
      for (int n = 0; n < count; ++n, x += step) out[n] = b.colors[row[x]];
      return;
    case 32: {
      const uint32_t* p = reinterpret_cast<const uint32_t*>(row);
      for (int n = 0; n < count; ++n, x += step) out[n] = p[x] & 0xFFFFFFu;
      return;
    }
    case 24: {
      const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(first);
      int n = 0;
#if defined(__SSE2__)
      if (step == 1) {
        // Four pixels from a 16-byte load; n + 6 <= count keeps the load inside the run.
        const __m128i mask = _mm_set1_epi32(0xFFFFFF);
        // Sixteen bytes are five pixels and one byte of a sixth, which is why six must remain
        // although only four are produced.
        for (; n + 6 <= count; n += 4, p += 12) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
          // Shifting by 3, 6 and 9 bytes brings pixels 1, 2 and 3 to the lowest lane, and the
          // unpacks gather those lanes in order. Each lane's top byte still belongs to the
          // following pixel until the mask clears it.
          const __m128i lo = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
          const __m128i hi = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n),
                           _mm_and_si128(_mm_unpacklo_epi64(lo, hi), mask));
        }
      }
#endif
      const ptrdiff_t advance = 3 * static_cast<ptrdiff_t>(step);
      // Takes the last pixels of a vector run and the whole of any run with another step; advance
      // is signed, so a negative step reads leftwards.
      for (; n < count; ++n, p += advance) {
        out[n] = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
      }
      return;
    }
    case 1: {
      const Rgb c0 = b.colors[0], c1 = b.colors[1];
      int n = 0;
      if (step == 1) {
        // Whole source bytes: eight pixels each.
        for (; n < count && (x & 7) != 0; ++n, ++x)
          out[n] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? c1 : c0;
        const Rgb c01 = c0 ^ c1;
        Rgb* __restrict o = out;
        for (; n + 8 <= count; n += 8, x += 8) {
          const uint32_t* __restrict m = kPatterns.expand32[row[x >> 3]];
          // A mask of all ones turns c0 into c1 and a zero mask leaves c0, which selects the
          // colour without a branch.
          for (int j = 0; j < 8; ++j) o[n + j] = c0 ^ (c01 & m[j]);
        }
      }
      for (; n < count; ++n, x += step) out[n] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? c1 : c0;
      return;
    }
    default:
      for (int n = 0; n < count; ++n, x += step) out[n] = PixelColour(b, row, x);
  }
}

// Both bitmaps are held by reference and must outlive the converter. The translation table is
// filled once here, so later changes to a palette do not reach it.
RowConverter::RowConverter(const BitmapObject& src, const BitmapObject& dst)
    : src_(src), dst_(dst), srcIndexed_(src.bitCount <= 8), dstIndexed_(dst.bitCount <= 8) {
  if (srcIndexed_) {
    const int entries = 1 << src.bitCount;
    // With equal palettes the indexes pass through unchanged. A colour search would merge
    // duplicates: if entries 3 and 7 were equal, 7 would come out as 3 or lower.
    const bool samePalette =
        src.bitCount == dst.bitCount &&
        (&src == &dst || (src.colorCount == dst.colorCount &&
                          std::equal(src.colors, src.colors + src.colorCount, dst.colors)));
    // Covers every index the pixel bits can hold, even beyond colorCount, so lookups need no range
    // check.
    for (int i = 0; i < entries; ++i) {
      translate_[i] = samePalette ? static_cast<uint32_t>(i) : PixelValueOf(dst, src.colors[i]);
    }
  } else if (dstIndexed_) {
    cache_ = std::make_unique<CacheEntry[]>(kCacheSize);
  }
}

uint32_t RowConverter::FromRgb(Rgb c) {
  if (!dstIndexed_) return c;
  // The product wraps at 32 bits and its top 12 bits pick one of the 4096 slots, so the shift must
  // change with kCacheSize. Colour 1, for example, lands in slot 2531.
  CacheEntry& e = cache_[(c * 2654435761u) >> 20];
  // Storing colour + 1 keeps black from matching an empty slot. A colliding colour simply
  // overwrites the entry, costing a new search later but never a wrong value.
  if (e.key != c + 1) {
    e.key = c + 1;
    e.value = PixelValueOf(dst_, c);
  }
  return e.value;
}

void RowConverter::Run(const uint8_t* row, int first, int step, int count, uint32_t* out) {
  // The restrict qualifiers promise that out overlaps neither the table nor the source row.
  const uint32_t* __restrict table = translate_;
  uint32_t* __restrict o = out;
  int x = first;
  switch (src_.bitCount) {
    case 8:
      if (step == 1) {
        const uint8_t* __restrict s = row + first;
        for (int n = 0; n < count; ++n) o[n] = table[s[n]];
      } else {
        for (int n = 0; n < count; ++n, x += step) o[n] = table[row[x]];
      }
      return;
    case 1: {
      int n = 0;
      if (step == 1) {
        // Leading bits up to a byte boundary, then eight pixels per source byte.
        for (; n < count && (x & 7) != 0; ++n, ++x) o[n] = table[LoadPixel(1, row, x)];
        const uint32_t zero = table[0], one = table[1];
        for (; n + 8 <= count; n += 8, x += 8) {
          const unsigned byte = row[x >> 3];
          for (int b = 0; b < 8; ++b) o[n + b] = (byte >> (7 - b)) & 1u ? one : zero;
        }
      }
      for (; n < count; ++n, x += step) o[n] = table[LoadPixel(1, row, x)];
      return;
    }
    case 24:
      if (!dstIndexed_) {
        const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(first);
        const ptrdiff_t advance = 3 * static_cast<ptrdiff_t>(step);
        for (int n = 0; n < count; ++n, p += advance) {
          o[n] = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
        }
        return;
      }
      // Colours bound for a palette leave the switch with x still at first and go through the
      // cache in the last loop.
      break;
    case 32:
      if (!dstIndexed_) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(row);
        for (int n = 0; n < count; ++n, x += step) o[n] = s[x] & 0xFFFFFFu;
        return;
      }
      break;
  }
  for (int n = 0; n < count; ++n, x += step) o[n] = FromRgb(LoadPixel(src_.bitCount, row, x));
}

void RowConverter::Mapped(const uint8_t* row, const int* columns, int count, uint32_t* out) {
  if (srcIndexed_) {
    if (src_.bitCount == 8) {
      for (int n = 0; n < count; ++n) out[n] = translate_[row[columns[n]]];
    } else {
      // An indexed source that is not 8-bit is read as 1-bit.
      for (int n = 0; n < count; ++n) out[n] = translate_[LoadPixel(1, row, columns[n])];
    }
    return;
  }
  for (int n = 0; n < count; ++n) out[n] = FromRgb(LoadPixel(src_.bitCount, row, columns[n]));
}

}  // namespace gdi
