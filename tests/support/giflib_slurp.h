#pragma once
// giflib's own reading of a stream held in memory (DGifSlurp), as plain data,
// for tests and benchmarks that compare against the reference decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct SlurpedImage {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  bool localTable = false;
  int colorCount = 0;            // of the table that colours the image
  std::vector<uint32_t> colors;  // 0x00RRGGBB
  std::vector<uint8_t> indexes;  // width * height, display order
  int transparentIndex = -1;     // from the image's graphic control extension
  int disposal = 0;
  int delayCs = 0;
};

struct SlurpedGif {
  bool ok = false;  // DGifSlurp succeeded
  int screenWidth = 0, screenHeight = 0;
  int background = 0;
  std::vector<SlurpedImage> images;
};

SlurpedGif SlurpWithGiflib(const std::vector<uint8_t>& bytes);

// Only the timing-relevant part: DGifSlurp of the bytes and a copy of every
// image's indexes into one strip of the images side by side (for benchmarks).
// Returns the strip's width, 0 when giflib refused the stream.
int64_t SlurpIntoStrip(const uint8_t* bytes, size_t count, std::vector<uint8_t>& strip);

}  // namespace testsupport
