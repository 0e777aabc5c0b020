#pragma once
// The control's own encoder for an exported frame: a single-image GIF89a with a
// 256-entry global table, an optional graphic control extension for the
// transparent index, and LZW data in 254-byte sub-blocks. Pure.
#include <cstdint>
#include <vector>

namespace anigif {

// A strided view of a frame's colour indexes: row r (0 = top) starts at
// topRow + r * rowStep, and holds `width` bytes.
struct FramePixels {
  const uint8_t* topRow = nullptr;  // first pixel of the frame's top row
  intptr_t rowStep = 0;             // bytes from one row to the next one down (may be negative)
  int32_t width = 0;
  int32_t height = 0;
};

// Where the parts of the stream lie; the image descriptor follows the colour
// table directly, or the graphic control extension when there is one.
inline constexpr int32_t kGifColorTableOffset = 13;
inline constexpr int32_t kGifControlExtensionOffset = 781;
inline constexpr int32_t kGifControlExtensionSize = 8;

// Encodes the frame. colors: n entries of 0x00RRGGBB (n is clamped to 0..256;
// colors may be null when n is 0); entries n..255 are written as 0.
// The result holds exactly the stream, trailer included. A frame of width or
// height 0 (or below), one wider or taller than the 16-bit size fields hold, or
// a view without pixels gives an empty result: there is no picture to encode.
std::vector<uint8_t> EncodeFrameGif(const FramePixels& pixels, const int32_t* colors, int32_t n,
                                    bool transparent, uint8_t transIndex);

}  // namespace anigif
