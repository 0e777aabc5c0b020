#include "anigif/decode/buildable_frames.h"

#include <algorithm>
#include <limits>

#include "anigif/decode/surface_plan.h"
#include "platform/gdi/gdi.h"

namespace anigif {

namespace {

// The logical size that frames 1..count give: the largest Left + Width and
// Top + Height among them.
void LogicalSize(const OneBasedArray<GifFrame>& Frames, int32_t count, int32_t& width,
                 int32_t& height) {
  width = 0;
  height = 0;
  for (int32_t i = 1; i <= count; ++i) {
    const GifFrame& f = Frames(i);
    width = std::max(width, f.Left + f.Width);
    height = std::max(height, f.Top + f.Height);
  }
}

// Whether every frame fits at once without a layout: side by side, a strip
// that the packed one is never larger than, and a canvas of the logical size
// whether or not the frames need one. Most animations end here, planned once.
bool AllFitSideBySide(const OneBasedArray<GifFrame>& Frames) {
  int64_t stripWidth = 0;
  int64_t stripHeight = 0;
  for (const GifFrame& f : Frames.storage()) {
    stripWidth += std::max(f.Width, 0);
    stripHeight = std::max<int64_t>(stripHeight, f.Height);
  }
  int32_t width = 0;
  int32_t height = 0;
  LogicalSize(Frames, Frames.Count(), width, height);
  stripWidth = std::max<int64_t>(stripWidth, 1);
  return stripWidth <= std::numeric_limits<int32_t>::max() &&
         DibBytes(8, stripWidth, std::max<int64_t>(stripHeight, 1)) <= gdi::kDibSectionByteBudget &&
         DibBytes(24, std::max(width, 1), std::max(height, 1)) <= gdi::kDibSectionByteBudget;
}

// Whether the surfaces of frames 1..count fit, planned as a run-mode build of
// those frames alone plans them.
bool LeadingFramesFit(const OneBasedArray<GifFrame>& Frames,
                      const OneBasedArray<FrameSpan>& FrameSpans, int32_t count) {
  OneBasedArray<GifFrame> leading;
  leading.storage().assign(Frames.storage().begin(), Frames.storage().begin() + count);
  int32_t width = 0;
  int32_t height = 0;
  LogicalSize(Frames, count, width, height);
  return PlanSurfaces(leading, FrameSpans, false, width, height).Fits;
}

}  // namespace

int32_t BuildableFrameCount(const OneBasedArray<GifFrame>& Frames,
                            const OneBasedArray<FrameSpan>& FrameSpans) {
  const int32_t n = Frames.Count();
  if (n == 0 || AllFitSideBySide(Frames)) return n;
  if (LeadingFramesFit(Frames, FrameSpans, n)) return n;
  if (!LeadingFramesFit(Frames, FrameSpans, 1)) return 0;
  // Frames 1..fits fit and 1..fails do not: halve the gap. A frame added only
  // adds its area to the strip and never shrinks the logical size, so the
  // counts that fit come first, and the count found is one that fits with
  // the next frame not fitting.
  int32_t fits = 1;
  int32_t fails = n;
  while (fails - fits > 1) {
    const int32_t mid = fits + (fails - fits) / 2;
    (LeadingFramesFit(Frames, FrameSpans, mid) ? fits : fails) = mid;
  }
  return fits;
}

int32_t ParseBuildableGif(const vb::ByteArray& gifBuffer, ParsedGif& out) {
  out = ParsedGif{};
  const int32_t n = ParseGifStream(gifBuffer, out);
  const int32_t buildable = BuildableFrameCount(out.Frames, out.FrameSpans);
  if (buildable == 0 || buildable == n) return buildable;
  // Read again up to there: a table or a loop count that the stream holds
  // after the kept frames is not theirs.
  out = ParsedGif{};
  return ParseGifStream(gifBuffer, out, buildable);
}

}  // namespace anigif
