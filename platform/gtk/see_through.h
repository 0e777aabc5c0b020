#pragma once
// A see-through surface from two paintings of the same picture: one over a
// surface erased to black, one over a surface erased to white. Where the
// painting left the surface as it was, the two differ by the whole erasure;
// where it covered it, they agree. The difference gives each pixel's coverage.
//
// Pixels are 0x00RRGGBB in (as a 32-bit DIB lays them out) and premultiplied
// 0xAARRGGBB out (as a cairo ARGB32 surface lays them out). Per channel the
// coverage is 255 - (white - black); one pixel holds one alpha, the smallest
// of the three, and no colour above it. Where the channels agree (every pixel
// of a mask-and-colour composition with a two-colour mask, and the halftone
// edges between one colour and the uncovered field) the result laid over black
// gives the black painting and laid over white the white one, exactly.
#include <cstddef>
#include <cstdint>

namespace gtkhost {

uint32_t SeeThroughPixel(uint32_t overBlack, uint32_t overWhite);

// The pixels of `out` that a derivation changed: left, top, width, height;
// width and height 0 when none changed.
struct ChangedArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Rows of `width` pixels; strides in bytes. `out` holds the previous result and
// may not alias the inputs.
ChangedArea DeriveSeeThrough(const uint8_t* overBlack, const uint8_t* overWhite, size_t inStride,
                             int width, int height, uint8_t* out, size_t outStride);

// A premultiplied 0xAARRGGBB pixel laid over an opaque 0x00RRGGBB one, with
// the rounding cairo uses; what a viewer sees where the surface is shown.
uint32_t OverOpaque(uint32_t premultiplied, uint32_t below);

}  // namespace gtkhost
