#pragma once
// Twips to whole pixels the way the host sizes a control: nearest, ties to even,
// clamped to the host's largest client size.
#include <cmath>

namespace headless {

inline int NearestPixels(double pixels, int maxPixels) {
  if (!(pixels > 0.0)) return 0;  // negative, zero and NaN
  if (pixels >= static_cast<double>(maxPixels)) return maxPixels;
  const double floor = std::floor(pixels);
  const double diff = pixels - floor;
  double r = floor;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) r = floor + 1.0;
  return static_cast<int>(r);
}

}  // namespace headless
