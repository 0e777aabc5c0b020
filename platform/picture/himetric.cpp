// Pixel <-> HIMETRIC conversion at 96 pixels per inch (2540 HIMETRIC per inch),
// rounded to nearest with halves away from zero, as the system's MulDiv does.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/picture/picture.h"

namespace picture {
namespace {

int32_t ScaleRounded(int32_t value, int64_t numerator, int64_t denominator) {
  const int64_t magnitude =
      (std::abs(int64_t{value}) * numerator * 2 + denominator) / (denominator * 2);
  const int64_t result = value < 0 ? -magnitude : magnitude;
  return static_cast<int32_t>(std::clamp<int64_t>(result, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t PixelsToHimetric(int32_t pixels) {
  return ScaleRounded(pixels, 2540, 96);
}

int32_t HimetricToPixels(int32_t himetric) {
  return ScaleRounded(himetric, 96, 2540);
}

}  // namespace picture
