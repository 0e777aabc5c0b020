#pragma once
// Independent readers of an exported stream for the palette tests: giflib, the
// ImageMagick command-line converter, and a code-level LZW reader of our own
// that also records every code with the width it was read at.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace palette_test {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indexes;        // row by row from the top
  std::array<uint32_t, 256> colors{};  // 0x00RRGGBB of the table giflib read
  int colorCount = 0;
  int transparentIndex = -1;  // -1 when the stream has no transparency
};

// First image of the stream, decoded by giflib (DGifSlurp); nullopt when refused.
std::optional<DecodedImage> DecodeWithGiflib(const std::vector<uint8_t>& stream);

// The converter's program, or empty when it is not installed.
std::string ImageMagickConvert();

// First image decoded by the converter, one 0xAARRGGBB value per pixel; nullopt
// when the converter failed or gave another number of pixels than w * h.
std::optional<std::vector<uint32_t>> DecodeWithImageMagick(const std::vector<uint8_t>& stream,
                                                           int w, int h);

struct LzwTrace {
  struct Code {
    int value;
    int width;
  };
  std::vector<Code> codes;      // every code read, in order, clear and end codes included
  std::vector<int> blockSizes;  // size byte of each data sub-block
  std::vector<uint8_t> pixels;  // decoded output
  bool endSeen = false;         // the end-of-information code was read
  std::string error;            // empty when the data decoded cleanly
};

// Reads the LZW data that starts with its minimum-code-size byte at `at`,
// tracking code widths as a decoder does (a width grows once the next entry
// would need it; a clear code goes back to 9 bits and entry 258).
LzwTrace TraceLzw(const std::vector<uint8_t>& stream, size_t at);

}  // namespace palette_test
