#include "platform/gtk/see_through.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gtkhost {

namespace {
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kRgb = 0x00FFFFFFu;

int Channel(uint32_t p, int shift) {
  return static_cast<int>((p >> shift) & 0xFFu);
}

// A pixel where the two paintings differ and the surface is not simply left as it was.
uint32_t PartialPixel(uint32_t overBlack, uint32_t overWhite) {
  // Each channel's coverage is at least the mask's: over white a channel shows
  // the mask ORed with the colour, and an OR never exceeds the sum. The
  // smallest of the three is the closest.
  int uncovered = 0;
  for (int shift : {16, 8, 0}) {
    // A painting darker over white than over black is no composition over the
    // surface: that channel counts as covered.
    uncovered = std::max(uncovered, Channel(overWhite, shift) - Channel(overBlack, shift));
  }
  const int alpha = 255 - uncovered;
  uint32_t colour = 0;
  for (int shift : {16, 8, 0}) {
    // Over black the painting is the premultiplied colour itself, held to its alpha.
    colour |= static_cast<uint32_t>(std::min(Channel(overBlack, shift), alpha)) << shift;
  }
  return static_cast<uint32_t>(alpha) << 24 | colour;
}

// The two common cases inline: covered, and left as it was.
inline uint32_t Derive(uint32_t overBlack, uint32_t overWhite) {
  overBlack &= kRgb;
  overWhite &= kRgb;
  if (overBlack == overWhite) return kOpaque | overBlack;
  if (overBlack == 0 && overWhite == kRgb) return 0;
  return PartialPixel(overBlack, overWhite);
}
}  // namespace

uint32_t SeeThroughPixel(uint32_t overBlack, uint32_t overWhite) {
  return Derive(overBlack, overWhite);
}

namespace {
// Derives pixels [x, end) of one row; widens [rowLeft, rowRight] to those it changed.
inline void DerivePixels(const uint8_t* b, const uint8_t* w, uint8_t* o, int x, int end,
                         int& rowLeft, int& rowRight) {
  for (; x < end; ++x) {
    uint32_t pb, pw, before;
    std::memcpy(&pb, b + size_t(x) * 4, 4);
    std::memcpy(&pw, w + size_t(x) * 4, 4);
    std::memcpy(&before, o + size_t(x) * 4, 4);
    const uint32_t p = Derive(pb, pw);
    if (p == before) continue;
    std::memcpy(o + size_t(x) * 4, &p, 4);
    rowLeft = std::min(rowLeft, x);
    rowRight = std::max(rowRight, x);
  }
}

// One row. Most pixels of a logo are either covered or left as they were;
// four such pixels at a time take a few vector steps, any group with a
// partial pixel the scalar derivation.
void DeriveRow(const uint8_t* b, const uint8_t* w, uint8_t* o, int width, int& rowLeft,
               int& rowRight) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i rgb = _mm_set1_epi32(static_cast<int>(kRgb));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
  const __m128i zero = _mm_setzero_si128();
  for (; x + 4 <= width; x += 4) {
    const __m128i pb =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * x)), rgb);
    const __m128i pw =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * x)), rgb);
    const __m128i covered = _mm_cmpeq_epi32(pb, pw);
    const __m128i clear = _mm_and_si128(_mm_cmpeq_epi32(pb, zero), _mm_cmpeq_epi32(pw, rgb));
    if (_mm_movemask_epi8(_mm_or_si128(covered, clear)) != 0xFFFF) {
      DerivePixels(b, w, o, x, x + 4, rowLeft, rowRight);
      continue;
    }
    const __m128i p = _mm_and_si128(covered, _mm_or_si128(pb, opaque));  // clear gives 0
    __m128i* out = reinterpret_cast<__m128i*>(o + 4 * x);
    const int changed = _mm_movemask_epi8(_mm_cmpeq_epi32(p, _mm_loadu_si128(out))) ^ 0xFFFF;
    if (changed == 0) continue;
    _mm_storeu_si128(out, p);
    rowLeft = std::min(rowLeft, x + __builtin_ctz(static_cast<unsigned>(changed)) / 4);
    rowRight = std::max(rowRight, x + (31 - __builtin_clz(static_cast<unsigned>(changed))) / 4);
  }
#endif
  DerivePixels(b, w, o, x, width, rowLeft, rowRight);
}
}  // namespace

ChangedArea DeriveSeeThrough(const uint8_t* overBlack, const uint8_t* overWhite, size_t inStride,
                             int width, int height, uint8_t* out, size_t outStride) {
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    int rowLeft = width, rowRight = -1;
    DeriveRow(overBlack + static_cast<size_t>(y) * inStride,
              overWhite + static_cast<size_t>(y) * inStride,
              out + static_cast<size_t>(y) * outStride, width, rowLeft, rowRight);
    if (rowRight < 0) continue;
    left = std::min(left, rowLeft);
    right = std::max(right, rowRight);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

uint32_t OverOpaque(uint32_t premultiplied, uint32_t below) {
  const int inverse = 255 - static_cast<int>(premultiplied >> 24);
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    // x * a / 255 rounded, as pixman computes it.
    const int t = Channel(below, shift) * inverse + 128;
    const int scaled = (t + (t >> 8)) >> 8;
    out |= static_cast<uint32_t>(std::min(255, Channel(premultiplied, shift) + scaled)) << shift;
  }
  return out;
}

}  // namespace gtkhost
