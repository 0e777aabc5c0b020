#pragma once
// The control's own encoder for an exported frame: a single-image GIF89a with a
// 256-entry global table, an optional graphic control extension for the
// transparent index, and LZW data in 254-byte sub-blocks. Pure.
#include <cstdint>
#include <vector>

namespace anigif {

struct FramePixels {
  // Row r of the frame (0 = top) starts at rows[r] ... written as a strided view:
  const uint8_t* topRow = nullptr;  // first pixel of the frame's top row
  intptr_t rowStep = 0;             // bytes from one row to the next one down (may be negative)
  int32_t width = 0;
  int32_t height = 0;
};

// colors: n entries of 0x00RRGGBB (n <= 256); entries n..255 are written as 0.
std::vector<uint8_t> EncodeFrameGif(const FramePixels& pixels, const int32_t* colors, int32_t n,
                                    bool transparent, uint8_t transIndex);

}  // namespace anigif
