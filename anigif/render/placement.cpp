/*
 * Turns frame positions, offsets and scale factors into destination rectangles. Direct drawing
 * goes through a range test first and then the rounding, while the composed and background
 * rectangles are rounded without that test.
 */
#include "anigif/render/placement.h"

#include "anigif/render/stretch_rules.h"

namespace anigif {

namespace {
// The offset and the position are added in 64 bits: any 32-bit offset is
// accepted, and only a result outside 32 bits is an overflow.
int32_t Scaled(float scale, int64_t value) {
  return Nearest(static_cast<double>(scale) * static_cast<double>(value));
}
bool ScaledFits(float scale, int64_t value) {
  return NearestFits(static_cast<double>(scale) * static_cast<double>(value));
}
}  // namespace

DrawRect DirectFrameRect(int32_t left, int32_t top, int32_t width, int32_t height, int32_t offsetX,
                         int32_t offsetY, float scaleX, float scaleY) {
  DrawRect r;
  // The sum is scaled before rounding: at scale 1.5, offset 10 and left 5 give 22.5, hence 22,
  // where rounding the parts separately would give 15 + 8 = 23.
  r.x = Scaled(scaleX, int64_t{offsetX} + left);
  r.y = Scaled(scaleY, int64_t{offsetY} + top);
  r.cx = Scaled(scaleX, width);
  r.cy = Scaled(scaleY, height);
  return r;
}

std::optional<DrawRect> PlacedFrameRect(int32_t left, int32_t top, int32_t width, int32_t height,
                                        int32_t offsetX, int32_t offsetY, float scaleX,
                                        float scaleY) {
  // Tests the same four products that DirectFrameRect rounds, so the two must change together.
  if (!ScaledFits(scaleX, int64_t{offsetX} + left) || !ScaledFits(scaleY, int64_t{offsetY} + top) ||
      !ScaledFits(scaleX, width) || !ScaledFits(scaleY, height)) {
    return std::nullopt;
  }
  return DirectFrameRect(left, top, width, height, offsetX, offsetY, scaleX, scaleY);
}

DrawRect ComposedRect(int32_t offsetX, int32_t offsetY, float clientWidth, float clientHeight) {
  // Only the client size is rounded here; the offsets pass through as they are.
  return DrawRect{offsetX, offsetY, Nearest(clientWidth), Nearest(clientHeight)};
}

DrawRect BackgroundRect(int32_t W, int32_t H, float scaleX, float scaleY) {
  return DrawRect{0, 0, Scaled(scaleX, W), Scaled(scaleY, H)};
}

}  // namespace anigif
