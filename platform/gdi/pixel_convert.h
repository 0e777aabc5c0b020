#pragma once
// Pixel access and colour conversion between the four DIB formats.
#include <cstdint>
#include <memory>

#include "platform/gdi/gdi_objects.h"

namespace gdi {

enum class Rop { Copy, And, Or };

// Index of the table colour nearest to c (squared RGB distance; an exact match
// wins, ties go to the lower index). count >= 1.
int NearestIndex(const Rgb* table, int count, Rgb c);

// A colour as a pixel value of b's format: the colour itself for 24/32 bits,
// the nearest table index for 1/8 bits.
uint32_t PixelValueOf(const BitmapObject& b, Rgb c);

// Raw pixel value at column x of a row (an index or a 0x00RRGGBB colour).
inline uint32_t LoadPixel(int bitCount, const uint8_t* row, int x) {
  switch (bitCount) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 8:
      return row[x];
    case 24: {
      const uint8_t* p = row + 3 * static_cast<size_t>(x);
      return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    }
    default:
      return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
  }
}

inline Rgb PixelColour(const BitmapObject& b, const uint8_t* row, int x) {
  const uint32_t raw = LoadPixel(b.bitCount, row, x);
  return b.bitCount <= 8 ? b.colors[raw] : raw;
}

inline void StorePixel(int bitCount, uint8_t* row, int x, uint32_t v) {
  switch (bitCount) {
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
      if (v & 1u) {
        row[x >> 3] |= bit;
      } else {
        row[x >> 3] &= static_cast<uint8_t>(~bit);
      }
      return;
    }
    case 8:
      row[x] = static_cast<uint8_t>(v);
      return;
    case 24: {
      uint8_t* p = row + 3 * static_cast<size_t>(x);
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
      return;
    }
    default:
      reinterpret_cast<uint32_t*>(row)[x] = v & 0xFFFFFFu;
  }
}

// Writes count values to columns x0.. of a row, combining them with the
// destination's pixel values by rop.
void WriteRow(int bitCount, uint8_t* row, int x0, int count, const uint32_t* values, Rop rop);

// Colours of count pixels at columns first, first + step, ... of a source row.
void ReadColours(const BitmapObject& b, const uint8_t* row, int first, int step, int count,
                 Rgb* out);

// Turns source pixels into destination pixel values for one blit: a source
// palette goes through a per-blit translation table (raw indexes when both
// sides share a palette), colours into a palette through a small cache of
// nearest-colour results.
class RowConverter {
 public:
  RowConverter(const BitmapObject& src, const BitmapObject& dst);
  // Destination values of the source pixels at columns first, first + step, ...
  void Run(const uint8_t* row, int first, int step, int count, uint32_t* out);
  // Destination values of the source pixels at the given columns.
  void Mapped(const uint8_t* row, const int* columns, int count, uint32_t* out);
  // Destination value of each source index (indexed sources only).
  const uint32_t* Translation() const { return translate_; }

 private:
  uint32_t FromRgb(Rgb c);

  const BitmapObject& src_;
  const BitmapObject& dst_;
  bool srcIndexed_;
  bool dstIndexed_;
  uint32_t translate_[256] = {};
  static constexpr int kCacheSize = 4096;
  struct CacheEntry {
    uint32_t key = 0;  // colour + 1; 0 = empty
    uint32_t value = 0;
  };
  std::unique_ptr<CacheEntry[]> cache_;  // only for colour sources into a palette
};

}  // namespace gdi
