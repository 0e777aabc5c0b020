/*
 * Turns a bitmap's width, height and depth into row and total byte sizes, rejecting unusable
 * dimensions and anything over the caller's budget before the result is written.
 */
#include "platform/gdi/dib_layout.h"

namespace gdi {

size_t DibStride(int bitCount, int width) {
  const uint64_t rowBits = static_cast<uint64_t>(bitCount) * static_cast<uint64_t>(width);
  // For example, 5 pixels at 24 bits are 120 bits: (120 + 31) / 32 gives 4 words, so 16 bytes.
  return static_cast<size_t>((rowBits + 31) / 32 * 4);
}

bool ComputeDibLayout(int32_t width, int32_t height, int bitCount, size_t budget,
                      DibLayout* layout) {
  if (width <= 0 || height == 0) return false;
  if (bitCount != 1 && bitCount != 8 && bitCount != 24 && bitCount != 32) return false;
  // 64-bit arithmetic: width * 32 and |INT32_MIN| fit, and stride * rows stays below 2^63.
  const uint64_t rows = height < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{height})
                                   : static_cast<uint64_t>(height);
  const uint64_t stride =
      (static_cast<uint64_t>(bitCount) * static_cast<uint64_t>(width) + 31) / 32 * 4;
  const uint64_t bytes = stride * rows;
  if (bytes > budget) return false;
  layout->rows = static_cast<int>(rows);
  layout->stride = static_cast<size_t>(stride);
  layout->bytes = static_cast<size_t>(bytes);
  return true;
}

}  // namespace gdi
