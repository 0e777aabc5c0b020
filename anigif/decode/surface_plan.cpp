#include "anigif/decode/surface_plan.h"

#include <algorithm>
#include <limits>

#include "anigif/decode/strip_layout.h"
#include "platform/gdi/gdi.h"
#include "platform/picture/picture.h"

namespace anigif {

// A frame inside a strip within the DIB budget has at most that many pixels, and
// the picture loader decodes every image up to that size: a frame that the
// strip takes is one that decodes, and one too large fails the load here.
static_assert(picture::kMaxPicturePixels >= gdi::kDibSectionByteBudget);

uint64_t DibBytes(int bitCount, int64_t width, int64_t height) {
  if (width < 1 || height < 1) return 0;
  const uint64_t stride =
      (static_cast<uint64_t>(bitCount) * static_cast<uint64_t>(width) + 31) / 32 * 4;
  return stride * static_cast<uint64_t>(height);
}

bool FirstFrameLeavesCanvasOpen(const GifFrame& first, int32_t imageWidth, int32_t imageHeight) {
  return first.Transparent == 1 || first.Height != imageHeight || first.Width != imageWidth;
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

  bool anyTransparent = false;
  bool allRestoreBackground = true;
  bool needMask = false;
  std::vector<StripFrameSize> sizes;
  sizes.reserve(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    const GifFrame& f = Frames(i);
    sizes.push_back(StripFrameSize{f.Width, f.Height});
    if (f.Transparent == 1) anyTransparent = true;
    if (f.Disposal == 0 || f.Disposal == 1 || f.Disposal == 3) allRestoreBackground = false;
    if (f.Disposal == 2 || f.Disposal == 3) needMask = true;
    if (i <= FrameSpans.Count()) plan.MaxLength = std::max(plan.MaxLength, FrameSpans(i).Length);
  }

  const GifFrame& first = Frames(1);
  const bool oneFrameStrip = singleFrameStrip || n == 1;
  if (oneFrameStrip) {
    needMask = false;
  } else if (allRestoreBackground) {
    needMask = false;
  } else {
    // What no frame has painted yet is transparent: a first frame that is
    // itself transparent, or smaller than the screen, leaves part of the
    // canvas open, and only the mask can show it open.
    if (!needMask) {
      needMask = FirstFrameLeavesCanvasOpen(first, imageWidth, imageHeight);
    }
    plan.Canvas = true;
  }
  plan.NeedMask = plan.Canvas && needMask;
  plan.NeedMaskColorTable = anyTransparent || plan.NeedMask;

  // Only frame 1 is built into a one-frame strip; empty frames still get a
  // surface to stand in: a width or height of 0 is drawn as nothing, not refused.
  if (oneFrameStrip) sizes.resize(1);
  const StripLayout layout = PackStripLayout(sizes);
  const int64_t stripWidth = layout.Width;
  const int64_t stripHeight = layout.Height;
  const int64_t canvasWidth = std::max<int64_t>(imageWidth, 1);
  const int64_t canvasHeight = std::max<int64_t>(imageHeight, 1);
  constexpr int64_t kMaxLong = std::numeric_limits<int32_t>::max();
  if (stripWidth > kMaxLong || stripHeight > kMaxLong ||
      DibBytes(8, stripWidth, stripHeight) > gdi::kDibSectionByteBudget) {
    plan.Fits = false;
  }
  if (plan.Canvas && DibBytes(24, canvasWidth, canvasHeight) > gdi::kDibSectionByteBudget) {
    plan.Fits = false;
  }
  if (plan.Fits) {
    plan.Places.assign(static_cast<size_t>(n), StripPoint{});
    for (size_t i = 0; i < layout.Places.size(); ++i) {
      plan.Places[i] = StripPoint{static_cast<int32_t>(layout.Places[i].X),
                                  static_cast<int32_t>(layout.Places[i].Y)};
    }
  }
  plan.StripWidth = static_cast<int32_t>(std::min(stripWidth, kMaxLong));
  plan.StripHeight = static_cast<int32_t>(std::min(stripHeight, kMaxLong));
  return plan;
}

}  // namespace anigif
