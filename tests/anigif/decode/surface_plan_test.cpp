// Which surfaces a frame table needs, and sizes that must be refused rather
// than attempted.
#include "anigif/decode/surface_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/gdi.h"

namespace anigif {
namespace {

struct F {
  int32_t w, h;
  uint8_t disposal = 1;
  uint8_t transparent = 0;
};

struct Table {
  OneBasedArray<GifFrame> frames;
  OneBasedArray<FrameSpan> spans;
};

Table Make(const std::vector<F>& fs) {
  Table t;
  t.frames.ResizePreserve(static_cast<int32_t>(fs.size()));
  t.spans.ResizePreserve(static_cast<int32_t>(fs.size()) + 5);
  for (size_t i = 0; i < fs.size(); ++i) {
    GifFrame& g = t.frames(static_cast<int64_t>(i) + 1);
    g.Width = fs[i].w;
    g.Height = fs[i].h;
    g.Disposal = fs[i].disposal;
    g.Transparent = fs[i].transparent;
    t.spans(static_cast<int64_t>(i) + 1).Length = 100 + static_cast<int32_t>(i) * 7;
  }
  return t;
}

struct Expect {
  int32_t stripW, stripH;
  bool canvas, mask, maskTable;
};

void Check(const std::vector<F>& fs, bool design, int32_t W, int32_t H, Expect e) {
  const Table t = Make(fs);
  const SurfacePlan p = PlanSurfaces(t.frames, t.spans, design, W, H);
  EXPECT_TRUE(p.Fits);
  EXPECT_EQ(p.StripWidth, e.stripW);
  EXPECT_EQ(p.StripHeight, e.stripH);
  EXPECT_EQ(p.Canvas, e.canvas);
  EXPECT_EQ(p.NeedMask, e.mask);
  EXPECT_EQ(p.NeedMaskColorTable, e.maskTable);
}

TEST(PlanSurfaces, StripIsTheFramesPackedOnShelves) {
  // One height: side by side. Mixed heights: shelves of 30 columns. (Frame 1
  // is smaller than the screen, so the canvas has a mask.)
  Check({{10, 9}, {20, 9}, {30, 9}}, false, 30, 9, {60, 9, true, true, true});
  Check({{10, 5}, {20, 9}, {30, 7}}, false, 30, 9, {30, 16, true, true, true});
  const Table t = Make({{10, 5}, {20, 9}, {30, 7}});
  const std::vector<StripPoint> want = {{20, 0}, {0, 0}, {0, 9}};
  EXPECT_EQ(PlanSurfaces(t.frames, t.spans, false, 30, 9).Places, want);
}

TEST(PlanSurfaces, DesignModeAndSingleFramesGetFrameOnesSizeAndNoCanvas) {
  Check({{10, 5, 2, 1}, {20, 9}, {30, 7, 3}}, true, 30, 9, {10, 5, false, false, true});
  Check({{12, 4, 3, 0}}, false, 12, 4, {12, 4, false, false, false});
  Check({{12, 4, 1, 1}}, false, 20, 20, {12, 4, false, false, true});
}

TEST(PlanSurfaces, EveryFrameRestoringTheBackgroundNeedsNoCanvas) {
  Check({{10, 10, 2, 1}, {10, 10, 2, 1}}, false, 10, 10, {20, 10, false, false, true});
  Check({{10, 10, 2, 0}, {10, 10, 2, 0}}, false, 10, 10, {20, 10, false, false, false});
}

TEST(PlanSurfaces, CanvasAndMaskChoice) {
  // No disposal 2 or 3, all full size, only frame 2 transparent: no mask.
  Check({{8, 8, 1, 0}, {8, 8, 1, 1}}, false, 8, 8, {16, 8, true, false, true});
  // The same with a first frame smaller than the logical screen: the mask too.
  Check({{4, 8, 1, 0}, {8, 8, 1, 1}}, false, 8, 8, {12, 8, true, true, true});
  // (the shorter frame goes under the taller one: a strip of 8 x 12)
  Check({{8, 4, 1, 0}, {8, 8, 1, 1}}, false, 8, 8, {8, 12, true, true, true});
  // A transparent first frame.
  Check({{8, 8, 0, 1}, {8, 8, 1, 0}}, false, 8, 8, {16, 8, true, true, true});
  // Disposal 2 or 3 somewhere, not everywhere.
  Check({{8, 8, 1, 0}, {8, 8, 2, 0}}, false, 8, 8, {16, 8, true, true, true});
  Check({{8, 8, 1, 0}, {8, 8, 3, 0}}, false, 8, 8, {16, 8, true, true, true});
  // Restoring the previous picture needs the canvas even when every other
  // frame restores the background.
  Check({{8, 8, 2, 0}, {8, 8, 3, 0}}, false, 8, 8, {16, 8, true, true, true});
  Check({{8, 8, 3, 0}, {8, 8, 2, 0}}, false, 8, 8, {16, 8, true, true, true});
  // Nothing transparent, nothing to restore, frame 1 the whole screen: a canvas only.
  Check({{8, 8, 1, 0}, {4, 4, 0, 0}}, false, 8, 8, {12, 8, true, false, false});
  // Nothing transparent, but frame 1 smaller than the screen: the rest of the
  // canvas stays open until a frame paints it, which takes the mask.
  Check({{4, 4, 1, 0}, {8, 8, 0, 0}}, false, 8, 8, {12, 8, true, true, true});
  Check({{8, 4, 1, 0}, {8, 8, 0, 0}}, false, 8, 8, {8, 12, true, true, true});
}

TEST(PlanSurfaces, MaxLengthIsTheLargestSpan) {
  const Table t = Make({{1, 1}, {1, 1}, {1, 1}});
  EXPECT_EQ(PlanSurfaces(t.frames, t.spans, false, 1, 1).MaxLength, 114);
}

TEST(PlanSurfaces, EmptyFramesStillGetAStrip) {
  Check({{0, 0}}, false, 0, 0, {1, 1, false, false, false});
  Check({{0, 5}, {0, 3}}, false, 0, 5, {1, 5, true, false, false});
}

TEST(PlanSurfaces, SizesBeyondTheBudgetDoNotFit) {
  // 40 000 frames 65535 wide: the sum passes 2^31.
  std::vector<F> wide(40000, F{65535, 1});
  Table t = Make(wide);
  SurfacePlan p = PlanSurfaces(t.frames, t.spans, false, 65535, 1);
  EXPECT_FALSE(p.Fits);

  // Within 32 bits but above the DIB budget.
  t = Make({{65535, 4096}, {65535, 4096}});
  EXPECT_GT(DibBytes(8, 131070, 4096), gdi::kDibSectionByteBudget);
  EXPECT_FALSE(PlanSurfaces(t.frames, t.spans, false, 65535, 4096).Fits);

  // Frames that need no canvas: the strip alone decides, exactly at the budget.
  // Two frames of one size fill the strip whichever way they are packed.
  const int64_t rows = static_cast<int64_t>(gdi::kDibSectionByteBudget / 65536);
  for (int64_t extra : {0, 1}) {
    SCOPED_TRACE(extra);
    const auto height = static_cast<int32_t>(rows + extra);
    t = Make({{32768, height, 2}, {32768, height, 2}});
    p = PlanSurfaces(t.frames, t.spans, false, 32768, static_cast<int32_t>(rows + extra));
    EXPECT_FALSE(p.Canvas);
    EXPECT_EQ(p.Fits, extra == 0);
  }

  // A small strip, but a 65535 x 65535 canvas.
  t = Make({{1, 1}, {1, 1}});
  p = PlanSurfaces(t.frames, t.spans, false, 65535, 65535);
  EXPECT_TRUE(p.Canvas);
  EXPECT_FALSE(p.Fits);
  // The same frames in design mode need no canvas.
  EXPECT_TRUE(PlanSurfaces(t.frames, t.spans, true, 65535, 65535).Fits);
}

TEST(DibBytes, RowsRoundUpToWholeWords) {
  EXPECT_EQ(DibBytes(8, 1, 1), 4u);
  EXPECT_EQ(DibBytes(8, 5, 2), 16u);
  EXPECT_EQ(DibBytes(24, 3, 1), 12u);
  EXPECT_EQ(DibBytes(1, 33, 1), 8u);
  EXPECT_EQ(DibBytes(24, 65535, 65535), uint64_t{196608} * 65535);
  EXPECT_EQ(DibBytes(8, 0, 5), 0u);
}

}  // namespace
}  // namespace anigif
