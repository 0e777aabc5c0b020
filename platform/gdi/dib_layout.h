#pragma once
// Row size and total size of a DIB, computed without overflow.
#include <cstddef>
#include <cstdint>

namespace gdi {

struct DibLayout {
  int rows = 0;       // |height|
  size_t stride = 0;  // bytes per row, a multiple of 4
  size_t bytes = 0;   // stride * rows
};

// Bytes per row of a DIB: bitCount * width bits rounded up to whole 32-bit words.
size_t DibStride(int bitCount, int width);

// False for width <= 0, height == 0, a depth other than 1, 8, 24 or 32, or pixel
// memory above budget.
bool ComputeDibLayout(int32_t width, int32_t height, int bitCount, size_t budget,
                      DibLayout* layout);

}  // namespace gdi
