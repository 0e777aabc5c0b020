/*
 * Turns a client size and an image's natural size into scale factors and a drawn size, holding no
 * state. ComputeStretchRule overwrites the size it is given, and its aspect-keeping path rounds
 * through Nearest. That raises overflow where NearestFits says no.
 */
#include "anigif/render/stretch_rules.h"

#include <algorithm>
#include <cmath>

#include "platform/base/runtime_error.h"

namespace anigif {

bool NearestFits(double value) {
  // A NaN fails both comparisons; 2147483647.5 is excluded because its tie would go up to
  // 2147483648.
  return value > -2147483648.5 && value < 2147483647.5;
}

int32_t Nearest(double value) {
  // The limits are compared before the conversion, which would be undefined
  // for a NaN or an out-of-range value.
  if (!NearestFits(value)) vb::RaiseOverflow();
  const double down = std::floor(value);
  const double diff = value - down;
  double rounded = down;
  // 2.5 stays 2 and 3.5 becomes 4; -2.5 floors to -3, whose fmod is -1, hence the test against
  // zero.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(down, 2.0) != 0.0)) rounded = down + 1.0;
  return static_cast<int32_t>(rounded);
}

bool IsStretched(float ScaleX, float ScaleY) {
  return ScaleX != 1.0f || ScaleY != 1.0f;
}

bool ComputeStretchRule(int32_t mode, int32_t W, int32_t H, int32_t& Width, int32_t& Height,
                        float& ScaleX, float& ScaleY) {
  if (mode == kStretchNone) {
    ScaleX = 1.0f;
    ScaleY = 1.0f;
    Width = std::min(Width, W);
    Height = std::min(Height, H);
    return true;
  }
  if (mode == kStretchNatural) {
    Width = W;
    Height = H;
    ScaleX = 1.0f;
    ScaleY = 1.0f;
    return true;
  }
  if (W < 1 || H < 1) return false;

  // Quotients in double precision, kept as single-precision factors.
  float sx = static_cast<float>(static_cast<double>(Width) / static_cast<double>(W));
  float sy = static_cast<float>(static_cast<double>(Height) / static_cast<double>(H));
  if (mode == kStretchFill) {
    ScaleX = sx;
    ScaleY = sy;
    return true;
  }
  // Unknown modes also land here and take the smaller factor: 200x100 in a 100x100 client gives
  // 0.5, drawn 100x50.
  if (mode == kStretchShrinkOnly && sx > 1.0f && sy > 1.0f) {
    sx = 1.0f;
    sy = 1.0f;
  } else if (sx > sy) {
    sx = sy;
  } else {
    sy = sx;
  }
  ScaleX = sx;
  ScaleY = sy;
  Width = Nearest(static_cast<double>(sx) * W);
  Height = Nearest(static_cast<double>(sy) * H);
  return true;
}

}  // namespace anigif
