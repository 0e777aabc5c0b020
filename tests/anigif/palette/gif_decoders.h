#pragma once
// Independent readers of an exported stream for the palette tests: giflib (from
// the shared helpers), the ImageMagick command-line converter, and a code-level
// LZW reader of our own that also records every code with the width it was read at.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/giflib_decode.h"
#include "tests/support/imagemagick_convert.h"

namespace palette_test {

using testsupport::DecodedImage;
using testsupport::DecodeWithGiflib;
using testsupport::ImageMagickConvert;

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
