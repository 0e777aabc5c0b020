#include "anigif/decode/surface_plan.h"

#include <algorithm>
#include <limits>

#include "platform/gdi/gdi.h"

namespace anigif {

uint64_t DibBytes(int bitCount, int64_t width, int64_t height) {
  if (width < 1 || height < 1) return 0;
  const uint64_t stride =
      (static_cast<uint64_t>(bitCount) * static_cast<uint64_t>(width) + 31) / 32 * 4;
  return stride * static_cast<uint64_t>(height);
}

SurfacePlan PlanSurfaces(const OneBasedArray<GifFrame>& Frames,
                         const OneBasedArray<FrameSpan>& FrameSpans, bool singleFrameStrip,
                         int32_t imageWidth, int32_t imageHeight) {
  SurfacePlan plan;
  const int32_t n = Frames.Count();
  if (n == 0) {
    plan.Fits = false;
    return plan;
  }

  int64_t totalWidth = 0;
  int32_t maxHeight = 0;
  bool anyTransparent = false;
  bool allRestoreBackground = true;
  bool needMask = false;
  for (int32_t i = 1; i <= n; ++i) {
    const GifFrame& f = Frames(i);
    totalWidth += f.Width;
    maxHeight = std::max(maxHeight, f.Height);
    if (f.Transparent == 1) anyTransparent = true;
    if (f.Disposal == 0 || f.Disposal == 1 || f.Disposal == 3) allRestoreBackground = false;
    if (f.Disposal == 2 || f.Disposal == 3) needMask = true;
    if (i <= FrameSpans.Count()) plan.MaxLength = std::max(plan.MaxLength, FrameSpans(i).Length);
  }

  const GifFrame& first = Frames(1);
  int64_t stripWidth = totalWidth;
  int64_t stripHeight = maxHeight;
  if (singleFrameStrip || n == 1) {
    stripWidth = first.Width;
    stripHeight = first.Height;
    needMask = false;
  } else if (allRestoreBackground) {
    needMask = false;
  } else {
    if (!needMask) {
      needMask = first.Transparent == 1 ||
                 (anyTransparent && (first.Height != imageHeight || first.Width != imageWidth));
    }
    plan.Canvas = true;
  }
  plan.NeedMask = plan.Canvas && needMask;
  plan.NeedMaskColorTable = anyTransparent || plan.NeedMask;

  // Empty frames still get a surface to stand in: a width or height of 0 is
  // drawn as nothing, not refused.
  stripWidth = std::max<int64_t>(stripWidth, 1);
  stripHeight = std::max<int64_t>(stripHeight, 1);
  const int64_t canvasWidth = std::max<int64_t>(imageWidth, 1);
  const int64_t canvasHeight = std::max<int64_t>(imageHeight, 1);
  constexpr int64_t kMaxLong = std::numeric_limits<int32_t>::max();
  if (stripWidth > kMaxLong || DibBytes(8, stripWidth, stripHeight) > gdi::kDibSectionByteBudget) {
    plan.Fits = false;
  }
  if (plan.Canvas && DibBytes(24, canvasWidth, canvasHeight) > gdi::kDibSectionByteBudget) {
    plan.Fits = false;
  }
  plan.StripWidth = static_cast<int32_t>(std::min(stripWidth, kMaxLong));
  plan.StripHeight = static_cast<int32_t>(stripHeight);
  return plan;
}

}  // namespace anigif
