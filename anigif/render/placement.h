#pragma once
// Where the painter puts a frame: destination rectangles from the frame's
// fields, the offsets and the scale factors. Pure; every value is rounded to
// the nearest integer on its own, ties to even.
#include <cstdint>
#include <optional>

namespace anigif {

struct DrawRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;
  bool operator==(const DrawRect&) const = default;
};

// Direct drawing (no canvas): the offsets are scaled together with the frame's
// position, so a frame and its offset move as one picture.
DrawRect DirectFrameRect(int32_t left, int32_t top, int32_t width, int32_t height, int32_t offsetX,
                         int32_t offsetY, float scaleX, float scaleY);

// The same rectangle, or nothing when one of its values lies outside 32 bits:
// a frame that far out cannot be placed on any surface, so it is not drawn.
std::optional<DrawRect> PlacedFrameRect(int32_t left, int32_t top, int32_t width, int32_t height,
                                        int32_t offsetX, int32_t offsetY, float scaleX,
                                        float scaleY);

// Composed drawing: the whole canvas at the unscaled offsets, as large as the
// client area.
DrawRect ComposedRect(int32_t offsetX, int32_t offsetY, float clientWidth, float clientHeight);

// The background fill: from (0, 0) to the scaled natural size; offsets do not move it.
DrawRect BackgroundRect(int32_t W, int32_t H, float scaleX, float scaleY);

}  // namespace anigif
