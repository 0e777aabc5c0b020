#include "platform/picture/render_first_image.h"

#include <algorithm>
#include <vector>

namespace picture {
namespace {

// Source-position arithmetic is exact: products of 32-bit extents and HIMETRIC
// offsets need more than 64 bits.
using Wide = __int128;

Wide FloorDiv(Wide num, Wide den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  Wide q = num / den;
  if (num % den != 0 && num < 0) --q;
  return q;
}

// One axis of the mapping. A destination pixel d is sampled at its centre; that
// point's HIMETRIC coordinate is src + (d - dest + 1/2) * srcExtent / destExtent,
// and pixels / himetric converts it to source pixels.
struct Axis {
  int64_t dest, destExtent, src, srcExtent, pixels, himetric;

  // The sample point in source pixels as num / den.
  void SamplePoint(int64_t d, Wide* num, Wide* den) const {
    *num = (Wide(src) * 2 * destExtent + Wide(2 * (d - dest) + 1) * srcExtent) * pixels;
    *den = Wide(2) * destExtent * himetric;
  }
  // Columns count from the left.
  Wide Column(int64_t d) const {
    Wide num, den;
    SamplePoint(d, &num, &den);
    return FloorDiv(num, den);
  }
  // HIMETRIC y counts up from the bottom; rows count down from the top.
  Wide Row(int64_t d) const {
    Wide num, den;
    SamplePoint(d, &num, &den);
    return Wide(pixels) + FloorDiv(-num, den);
  }
};

// The destination span [lo, hi) of one axis, clipped to [0, limit).
void ClippedSpan(int64_t origin, int64_t extent, int64_t limit, int64_t* lo, int64_t* hi) {
  *lo = std::max<int64_t>(std::min(origin, origin + extent), 0);
  *hi = std::min<int64_t>(std::max(origin, origin + extent), limit);
}

// The image columns under a span of destination columns: either one contiguous
// run (the usual unscaled, unmirrored case) or a per-column map with -1 where
// the image is not.
struct ColumnMap {
  std::vector<int32_t> columns;
  int32_t runStart = -1;  // >= 0: columns[i] == runStart + i for every i
  bool any = false;       // some column lies inside the image
};

void MapColumns(const Axis& across, const GifFirstImage& image, int64_t x0, int64_t x1,
                ColumnMap* map) {
  map->columns.resize(static_cast<size_t>(x1 - x0));
  map->any = false;
  bool contiguous = true;
  for (int64_t x = x0; x < x1; ++x) {
    const Wide screenColumn = across.Column(x);
    const Wide column = screenColumn - image.left;
    const bool inside = screenColumn >= 0 && screenColumn < image.screenWidth && column >= 0 &&
                        column < image.width;
    const int32_t value = inside ? static_cast<int32_t>(column) : -1;
    map->columns[x - x0] = value;
    map->any = map->any || inside;
    contiguous = contiguous && inside && (x == x0 || value == map->columns[x - x0 - 1] + 1);
  }
  map->runStart = contiguous ? map->columns.front() : -1;
}

template <typename Store>
void ConvertRow(const uint8_t* source, const ColumnMap& map, const ColourTranslation& translation,
                Store store) {
  const size_t n = map.columns.size();
  if (map.runStart >= 0) {
    const uint8_t* run = source + map.runStart;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t index = run[i];
      if (translation.drawn[index]) store(i, translation.value[index]);
    }
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const int32_t column = map.columns[i];
    if (column < 0) continue;
    const uint8_t index = source[column];
    if (translation.drawn[index]) store(i, translation.value[index]);
  }
}

// Writes one row of image indexes, through the translation, into a DIB line from column x0.
void StoreRow(int bitCount, uint8_t* line, int64_t x0, const uint8_t* source, const ColumnMap& map,
              const ColourTranslation& translation) {
  switch (bitCount) {
    case 8:
      ConvertRow(source, map, translation,
                 [line, x0](size_t i, uint32_t v) { line[x0 + i] = static_cast<uint8_t>(v); });
      break;
    case 1:
      ConvertRow(source, map, translation, [line, x0](size_t i, uint32_t v) {
        const size_t x = x0 + i;
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        line[x >> 3] = v != 0 ? (line[x >> 3] | mask) : (line[x >> 3] & ~mask);
      });
      break;
    case 24:
      ConvertRow(source, map, translation, [line, x0](size_t i, uint32_t v) {
        uint8_t* p = line + (x0 + i) * 3;
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
      });
      break;
    case 32:
      ConvertRow(source, map, translation, [line, x0](size_t i, uint32_t v) {
        uint8_t* p = line + (x0 + i) * 4;
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = 0;
      });
      break;
  }
}

// Columns are mapped in spans of this many, so the map stays small however wide the target.
constexpr int64_t kColumnSpan = 65536;

}  // namespace

bool RenderFirstImage(const GifFirstImage& image, int32_t himetricWidth, int32_t himetricHeight,
                      const RenderRequest& r, const ColourTranslation& translation,
                      const gdi::DibView& target) {
  if (r.cx == 0 || r.cy == 0 || r.cxSrc == 0 || r.cySrc == 0) return false;
  if (himetricWidth <= 0 || himetricHeight <= 0 || target.bits == nullptr) return false;
  if (target.bitCount != 1 && target.bitCount != 8 && target.bitCount != 24 &&
      target.bitCount != 32) {
    return false;
  }

  const Axis across{r.x, r.cx, r.xSrc, r.cxSrc, image.screenWidth, himetricWidth};
  const Axis down{r.y, r.cy, r.ySrc, r.cySrc, image.screenHeight, himetricHeight};
  int64_t x0, x1, y0, y1;
  ClippedSpan(r.x, r.cx, target.width, &x0, &x1);
  ClippedSpan(r.y, r.cy, target.height, &y0, &y1);
  if (x0 >= x1 || y0 >= y1) return true;

  ColumnMap map;
  for (int64_t span0 = x0; span0 < x1; span0 += kColumnSpan) {
    const int64_t span1 = std::min(x1, span0 + kColumnSpan);
    MapColumns(across, image, span0, span1, &map);
    if (!map.any) continue;
    for (int64_t y = y0; y < y1; ++y) {
      const Wide screenRow = down.Row(y);
      if (screenRow < 0 || screenRow >= image.screenHeight) continue;
      const Wide row = screenRow - image.top;
      // Rows below the decoded ones hold nothing: what lies beneath shows.
      if (row < 0 || row >= image.height || row >= image.decodedRows) continue;
      const uint8_t* source = image.indexes.data() + static_cast<size_t>(row) * image.width;
      const int64_t dibRow = target.topDown ? y : target.height - 1 - y;
      uint8_t* line = target.bits + static_cast<size_t>(dibRow) * target.stride;
      StoreRow(target.bitCount, line, span0, source, map, translation);
    }
  }
  return true;
}

}  // namespace picture
