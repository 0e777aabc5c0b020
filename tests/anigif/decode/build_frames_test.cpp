// Frame materialization on the headless host: the strip's geometry and the
// indexes it holds, the surfaces chosen, the three courses of a build, the
// release of every gdi object, and streams whose sizes must not be built.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "anigif/render/mirror_style.h"
#include "decode_fixture.h"
#include "tests/support/gif_builder.h"

namespace anigif::decode_test {
namespace {

using testsupport::GcePacked;
using testsupport::GifBuilder;
using testsupport::ImageSpec;

using render::kFirstFrameMirrored;

// A constructor with defaults lets a test write {} for a plain opaque 8 x 8 frame at the origin
// with disposal 1 and 100 ms, and give further values only as far as it needs them.
struct FrameDef {
  FrameDef(uint16_t x_ = 0, uint16_t y_ = 0, uint16_t w_ = 8, uint16_t h_ = 8, int disposal_ = 1,
           std::optional<uint8_t> transparent_ = std::nullopt, bool local_ = false,
           bool interlaced_ = false, uint16_t delayCs_ = 10)
      : x(x_),
        y(y_),
        w(w_),
        h(h_),
        disposal(disposal_),
        transparent(transparent_),
        local(local_),
        interlaced(interlaced_),
        delayCs(delayCs_) {}
  uint16_t x, y, w, h;
  int disposal;
  std::optional<uint8_t> transparent;
  bool local;
  bool interlaced;
  uint16_t delayCs;
};

// Frame k's indexes: a pattern over 16 colours that differs per frame.
std::vector<uint8_t> Pattern(int w, int h, int k) {
  // Frame 1 begins 5, 8, 11, 14, 1 and frame 2 begins 10, 13, 0. A step of one column, one row or
  // one frame adds 3, 7 or 5 modulo 16, so a block shifted by one place or taken from the
  // neighbouring frame cannot compare equal.
  std::vector<uint8_t> p(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[size_t(y) * w + x] = static_cast<uint8_t>((x * 3 + y * 7 + k * 5) % 16);
  return p;
}

// Reverses each row of a block whose rows are w bytes with no padding: 1, 2, 3 becomes 3, 2, 1.
std::vector<uint8_t> Mirror(const std::vector<uint8_t>& block, int w, int h) {
  std::vector<uint8_t> m(block.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m[size_t(y) * w + x] = block[size_t(y) * w + (w - 1 - x)];
  return m;
}

GifBuilder Builder(const std::vector<FrameDef>& frames, uint16_t sw = 8, uint16_t sh = 8) {
  GifBuilder g;
  g.Header(sw, sh, testsupport::RampTable(16)).Loop(0);
  // Starts at 1 to match the frame numbers of FrameTable, so the expected pixels of frame k are
  // Pattern(w, h, k).
  int k = 1;
  for (const FrameDef& f : frames) {
    g.Gce(GcePacked(f.disposal, f.transparent.has_value()), f.delayCs, f.transparent.value_or(0));
    ImageSpec s;
    s.left = f.x;
    s.top = f.y;
    s.width = f.w;
    s.height = f.h;
    s.interlaced = f.interlaced;
    if (f.local) s.localTable = testsupport::RampTable(16, static_cast<uint8_t>(40 + k));
    s.pixels = Pattern(f.w, f.h, k);
    g.Image(s);
    ++k;
  }
  g.Trailer();
  return g;
}

std::vector<uint8_t> Gif(const std::vector<FrameDef>& frames, uint16_t sw = 8, uint16_t sh = 8) {
  return Builder(frames, sw, sh).Bytes();
}

using BuildTest = ControlFixture;

// ---- Geometry and content of the strip ----

TEST_F(BuildTest, FramesOfOneHeightStandSideBySideInFrameOrder) {
  ASSERT_EQ(Load(Gif({{0, 0, 10, 9}, {0, 0, 20, 9}, {0, 0, 30, 9}}, 30, 9)), 3);
  const gdi::DibView v = StripView();
  EXPECT_EQ(v.width, 60);
  EXPECT_EQ(v.height, 9);
  EXPECT_EQ(v.bitCount, 8);
  EXPECT_FALSE(v.topDown);
  // Each frame starts where the widths before it end: 0, 10, 10 + 20 = 30.
  const int32_t xs[] = {0, 10, 30};
  for (int32_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(c().FrameTable()(k).Offset, xs[k - 1]) << k;
    EXPECT_EQ(c().FrameTable()(k).StripY, 0) << k;
  }
  EXPECT_EQ(c().BuiltFrames(), 3);
}

TEST_F(BuildTest, FramesOfMixedHeightsArePackedOnShelvesTallestFirst) {
  // Side by side these would take 60 x 9; on shelves of 30 columns the 20 x 9
  // frame and the 10 x 5 one share the first shelf, the 30 x 7 frame the second.
  const std::vector<FrameDef> frames = {{0, 0, 10, 5}, {0, 0, 20, 9}, {0, 0, 30, 7}};
  ASSERT_EQ(Load(Gif(frames, 30, 9)), 3);
  const gdi::DibView v = StripView();
  EXPECT_EQ(v.width, 30);
  EXPECT_EQ(v.height, 16);
  // Shelf one is 9 high and holds frame 2 at x 0 and frame 1 after it at x 20; frame 3 starts
  // below at y 9, and 9 + 7 gives the strip height 16. Places follow height, while the table stays
  // in frame order.
  const StripPoint want[] = {{20, 0}, {0, 0}, {0, 9}};
  for (int32_t k = 1; k <= 3; ++k) {
    const GifFrame& f = c().FrameTable()(k);
    EXPECT_EQ((StripPoint{f.Offset, f.StripY}), want[k - 1]) << k;
    EXPECT_EQ(FrameBlock(k), Pattern(frames[k - 1].w, frames[k - 1].h, k)) << k;
  }
}

TEST_F(BuildTest, StripHoldsEachFramesOwnIndexesAtItsPlace) {
  // Frame 2 has a local table, frame 3 a transparent index that it uses.
  const std::vector<FrameDef> frames = {
      {0, 0, 6, 8}, {1, 1, 5, 4, 1, std::nullopt, true}, {0, 0, 7, 6, 1, uint8_t{5}}};
  ASSERT_EQ(Load(Gif(frames)), 3);
  const gdi::DibView v = StripView();
  // Marks strip pixels as frames claim them. It serves twice: a pixel claimed again is an overlap,
  // and what stays unmarked at the end must be background.
  std::vector<bool> covered(static_cast<size_t>(v.width) * v.height, false);
  int k = 1;
  for (const FrameDef& f : frames) {
    SCOPED_TRACE(k);
    const GifFrame& g = c().FrameTable()(k);
    EXPECT_EQ(FrameBlock(k), Pattern(f.w, f.h, k));
    for (int y = 0; y < f.h; ++y) {
      for (int x = 0; x < f.w; ++x) {
        const size_t at = static_cast<size_t>(g.StripY + y) * v.width + (g.Offset + x);
        EXPECT_FALSE(covered[at]) << "frames overlap at " << g.Offset + x << ", " << g.StripY + y;
        covered[at] = true;
      }
    }
    ++k;
  }
  // Where no frame stands the strip keeps index 0.
  for (int y = 0; y < v.height; ++y) {
    for (int x = 0; x < v.width; ++x) {
      if (covered[static_cast<size_t>(y) * v.width + x]) continue;
      EXPECT_EQ(StripIndex(x, y), 0) << x << "," << y;
    }
  }
  EXPECT_EQ(c().FrameTable()(2).ColorTableSlot, 1);
  // Keeps the check on frame 3 from being empty: its pixel (2, 0) is (6 + 15) % 16 = 5, the
  // transparent index, so the block comparison above did cover it.
  const auto p3 = Pattern(7, 6, 3);
  EXPECT_NE(std::find(p3.begin(), p3.end(), 5), p3.end());  // the transparent index is drawn
}

TEST_F(BuildTest, ASignatureInAnyLetterCaseShowsTheFramesOwnIndexes) {
  // The parser accepts the signature whatever its letter case; the frames of
  // such a stream must decode like any other, not stay at index 0.
  for (const char* signature : {"GIF89a", "gif89a", "Gif87a", "GIF87A", "gIf89A"}) {
    SCOPED_TRACE(signature);
    GifBuilder g;
    g.Signature(signature).Screen(8, 8, testsupport::RampTable(16));
    for (int k = 1; k <= 2; ++k) {
      ImageSpec s;
      s.width = 8;
      s.height = 8;
      s.pixels = Pattern(8, 8, k);
      g.Gce(GcePacked(1, false), 10).Image(s);
    }
    ASSERT_EQ(Load(g.Trailer().Bytes()), 2);
    EXPECT_EQ(StripBlock(0, 8, 8), Pattern(8, 8, 1));
    EXPECT_EQ(StripBlock(8, 8, 8), Pattern(8, 8, 2));
  }
}

TEST_F(BuildTest, InterlacedFramesLandInDisplayOrder) {
  // Nineteen rows split into interlace passes of 3, 2, 5 and 9 rows, so all four passes are used
  // and their lengths differ. Frame 2 has the same size without interlacing.
  ASSERT_EQ(Load(Gif({{0, 0, 5, 19, 1, std::nullopt, false, true}, {0, 0, 5, 19}}, 5, 19)), 2);
  EXPECT_EQ(StripBlock(0, 5, 19), Pattern(5, 19, 1));
  EXPECT_EQ(StripBlock(5, 5, 19), Pattern(5, 19, 2));
}

TEST_F(BuildTest, SingleFrameAtRunTime) {
  ASSERT_EQ(Load(Gif({{2, 3, 6, 4}}, 8, 8), 1), 1);
  const gdi::DibView v = StripView();
  EXPECT_EQ(v.width, 6);
  EXPECT_EQ(v.height, 4);
  EXPECT_EQ(c().CanvasData().Bitmap, nullptr);
  EXPECT_EQ(rig.loop.ArmedTimerCount(), 0u);
  EXPECT_EQ(c().Action(), 0);
  EXPECT_EQ(rig.log.FrameChanges(), (std::vector<std::pair<int32_t, bool>>{{1, false}}));
  EXPECT_FALSE(c().Buffer().HasStorage());
}

TEST_F(BuildTest, SingleFrameWithAHeldAnimationRaisesFrameChangedTwice) {
  for (int32_t delay : {2, 3}) {
    rig.log.Clear();
    ASSERT_EQ(Load(Gif({{0, 0, 4, 4}}), delay), 1);
    EXPECT_EQ(rig.log.FrameChanges(),
              (std::vector<std::pair<int32_t, bool>>{{1, false}, {1, false}}));
    EXPECT_EQ(rig.loop.ArmedTimerCount(), 0u);
  }
}

TEST_F(BuildTest, DesignModeBuildsFrameOneOnlyAndKeepsTheStream) {
  rig.host.SetUserMode(false);
  std::vector<FrameDef> frames(10, FrameDef{0, 0, 8, 8});
  frames[0].w = 3;
  frames[0].h = 5;
  const auto bytes = Gif(frames);
  ASSERT_EQ(Load(bytes, 0), 10);
  EXPECT_EQ(c().FrameCount(), 10);
  EXPECT_EQ(c().BuiltFrames(), 1);
  EXPECT_EQ(c().CurrentFrame(), 1);
  const gdi::DibView v = StripView();
  EXPECT_EQ(v.width, 3);
  EXPECT_EQ(v.height, 5);
  EXPECT_EQ(c().CanvasData().Bitmap, nullptr);
  ASSERT_TRUE(c().Buffer().HasStorage());
  EXPECT_EQ(c().Buffer().storage(), bytes);
  EXPECT_TRUE(Internals::Spans(c()).Empty());
  EXPECT_FALSE(Internals::FrameGif(c()).HasStorage());
  EXPECT_EQ(rig.loop.ArmedTimerCount(), 0u);
  rig.loop.Advance(1000);
  EXPECT_EQ(c().BuiltFrames(), 1);
  EXPECT_TRUE(rig.log.FrameChanges().empty());
  EXPECT_EQ(StripBlock(0, 3, 5), Pattern(3, 5, 1));
}

TEST_F(BuildTest, ADesignModeLoadRaisesNoFrameChanged) {
  // Only a running program hears about frames; a designer shows frame 1 quietly.
  rig.host.SetUserMode(false);
  for (int frames : {1, 3}) {
    for (int32_t delay : {0, 1, 2, 3}) {
      SCOPED_TRACE(frames * 10 + delay);
      rig.log.Clear();
      ASSERT_EQ(Load(Gif(std::vector<FrameDef>(static_cast<size_t>(frames))), delay), frames);
      rig.loop.Advance(100);
      EXPECT_TRUE(rig.log.FrameChanges().empty());
      EXPECT_EQ(rig.host.PaintCount(), 0);
    }
  }
}

// ---- Surfaces ----

TEST_F(BuildTest, SurfaceChoice) {
  // Between them the cases show what calls for each surface. Disposal 2 on all frames needs no
  // canvas. A transparent frame brings the mask colour table, and the mask bitmap joins it in the
  // case where frame 1 does not fill the canvas. Disposal 3 asks for both even with nothing
  // transparent.
  struct Case {
    const char* name;
    std::vector<FrameDef> frames;
    bool canvas, mask, maskTable;
  } cases[] = {
      {"every frame disposal 2",
       {{0, 0, 8, 8, 2, uint8_t{1}}, {0, 0, 8, 8, 2}},
       false,
       false,
       true},
      {"full frames, only frame 2 transparent",
       {{0, 0, 8, 8, 1}, {0, 0, 8, 8, 1, uint8_t{3}}, {0, 0, 8, 8, 0}},
       true,
       false,
       true},
      {"the same with a smaller first frame",
       {{0, 0, 4, 8, 1}, {0, 0, 8, 8, 1, uint8_t{3}}, {0, 0, 8, 8, 0}},
       true,
       true,
       true},
      {"nothing transparent", {{0, 0, 8, 8, 1}, {2, 2, 3, 3, 0}}, true, false, false},
      {"restore to previous", {{0, 0, 8, 8, 1}, {2, 2, 3, 3, 3}}, true, true, true},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    // Each load replaces the surfaces of the case before it, so the counts below belong to this
    // case alone.
    ASSERT_GT(Load(Gif(cs.frames)), 0);
    EXPECT_EQ(c().CanvasData().Bitmap != nullptr, cs.canvas);
    EXPECT_EQ(c().CanvasData().DC != nullptr, cs.canvas);
    EXPECT_EQ(c().CanvasData().MaskBitmap != nullptr, cs.mask);
    EXPECT_EQ(c().HasMaskColorTable(), cs.maskTable);
    if (cs.maskTable) {
      EXPECT_EQ(Internals::MaskColorTable(c()), std::vector<int32_t>(256, 0));
    }
    // One strip DC and bitmap; the canvas DC and bitmap; the mask bitmap.
    const gdi::LiveCounts d = Delta();
    EXPECT_EQ(d.dcs, cs.canvas ? 2 : 1);
    EXPECT_EQ(d.bitmaps, 1 + (cs.canvas ? 1 : 0) + (cs.mask ? 1 : 0));
    if (cs.canvas) {
      gdi::DibView v;
      ASSERT_TRUE(gdi::GetDibView(c().CanvasData().Bitmap, &v));
      EXPECT_EQ(v.width, 8);
      EXPECT_EQ(v.height, 8);
      EXPECT_EQ(v.bitCount, 24);
    }
    if (cs.mask) {
      gdi::DibView m;
      ASSERT_TRUE(gdi::GetDibView(c().CanvasData().MaskBitmap, &m));
      EXPECT_EQ(m.bitCount, 1);
      EXPECT_EQ(m.width, 8);
    }
  }
}

// ---- The three courses ----

TEST_F(BuildTest, ImmediateCourseBuildsEverythingAndStartsTheTimer) {
  ASSERT_EQ(Load(Gif({{0, 0, 8, 8, 1, std::nullopt, false, false, 70}, {}, {}}), 0), 3);
  EXPECT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_FALSE(c().Buffer().HasStorage());
  EXPECT_TRUE(Internals::Spans(c()).Empty());
  EXPECT_FALSE(Internals::FrameGif(c()).HasStorage());
  EXPECT_EQ(c().Action(), 1);
  EXPECT_EQ(rig.loop.ArmedTimerCount(), 1u);
  EXPECT_EQ(rig.loop.NextDue(), std::optional<uint64_t>(700));
}

TEST_F(BuildTest, DeferredCourseBuildsFrameOneFirstAndTheRest20msLater) {
  ASSERT_EQ(Load(Gif({{}, {}, {}}), 1), 3);
  EXPECT_EQ(c().BuiltFrames(), 1);
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_TRUE(c().Buffer().HasStorage());
  EXPECT_FALSE(Internals::Spans(c()).Empty());
  EXPECT_EQ(Internals::MirroredValue(c()) & kFirstFrameMirrored, kFirstFrameMirrored);
  EXPECT_EQ(c().Mirrored(), 0x20);  // the property shows the marker while the build waits
  EXPECT_EQ(StripBlock(0, 8, 8), Pattern(8, 8, 1));
  rig.loop.Advance(19);
  EXPECT_EQ(c().BuiltFrames(), 1);
  rig.loop.Advance(1);
  EXPECT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(Internals::MirroredValue(c()), 0);
  EXPECT_FALSE(c().Buffer().HasStorage());
  EXPECT_TRUE(Internals::Spans(c()).Empty());
  EXPECT_EQ(c().Action(), 1);
  EXPECT_EQ(StripBlock(8, 8, 8), Pattern(8, 8, 2));
  EXPECT_EQ(StripBlock(16, 8, 8), Pattern(8, 8, 3));
}

TEST_F(BuildTest, DeferredBuildDrawsIndexesAfterThePainterLoadedRealColours) {
  ASSERT_EQ(Load(Gif({{}, {}, {0, 0, 8, 8, 1, std::nullopt, true}}), 1), 3);
  rig.host.Paint();  // frame 1's own colours go into the strip's table
  rig.loop.Advance(20);
  ASSERT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(StripBlock(8, 8, 8), Pattern(8, 8, 2));
  EXPECT_EQ(StripBlock(16, 8, 8), Pattern(8, 8, 3));
}

TEST_F(BuildTest, DeferredCourseWithAHeldAnimationRaisesFrameChangedInstead) {
  ASSERT_EQ(Load(Gif({{}, {}}), 2), 2);
  EXPECT_TRUE(rig.log.FrameChanges().empty());
  rig.loop.Advance(20);
  EXPECT_EQ(c().BuiltFrames(), 2);
  EXPECT_EQ(rig.log.FrameChanges(), (std::vector<std::pair<int32_t, bool>>{{1, false}}));
  EXPECT_EQ(c().Action(), 0);
  EXPECT_EQ(rig.loop.ArmedTimerCount(), 0u);
}

TEST_F(BuildTest, MirroredFramesAreFlippedOnceAcrossADeferredBuild) {
  c().Mirrored(1);
  const std::vector<FrameDef> frames = {{0, 0, 5, 8}, {1, 0, 6, 8}, {0, 0, 7, 8}};
  ASSERT_EQ(Load(Gif(frames), 1), 3);
  EXPECT_EQ(StripBlock(0, 5, 8), Mirror(Pattern(5, 8, 1), 5, 8));
  EXPECT_EQ(c().FrameTable()(1).Left, 7 - 5);  // the logical width is 7
  rig.loop.Advance(20);
  ASSERT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(c().Mirrored(), 1);
  EXPECT_EQ(StripBlock(0, 5, 8), Mirror(Pattern(5, 8, 1), 5, 8));
  EXPECT_EQ(StripBlock(5, 6, 8), Mirror(Pattern(6, 8, 2), 6, 8));
  EXPECT_EQ(StripBlock(11, 7, 8), Mirror(Pattern(7, 8, 3), 7, 8));
  EXPECT_EQ(c().FrameTable()(2).Left, 7 - (1 + 6));
}

TEST_F(BuildTest, ALoadDuringTheDeferredBuildDropsTheFirstFrameMarker) {
  c().Mirrored(1);
  ASSERT_EQ(Load(Gif({{0, 0, 5, 8}, {}}), 1), 2);
  ASSERT_EQ(Internals::MirroredValue(c()), 1 | kFirstFrameMirrored);
  ASSERT_EQ(Load(Gif({{0, 0, 3, 8}, {}}), 0), 2);
  EXPECT_EQ(c().Mirrored(), 1);
  // Frame 1 of the new GIF is flipped like the others.
  EXPECT_EQ(StripBlock(0, 3, 8), Mirror(Pattern(3, 8, 1), 3, 8));
}

TEST_F(BuildTest, WithoutAContainerWindowTheDeferredFramesAreBuiltAtOnce) {
  rig.host.SetHasContainerWindow(false);
  ASSERT_EQ(Load(Gif({{}, {}, {}}), 1), 3);
  EXPECT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(StripBlock(16, 8, 8), Pattern(8, 8, 3));
  EXPECT_EQ(Internals::MirroredValue(c()), 0);
}

TEST_F(BuildTest, ALoopCountOf40000RunsThatManyLoops) {
  GifBuilder g;
  // 40000 does not fit a signed 16-bit number, where it would read as 40000 - 65536 = -25536; both
  // counters must keep it positive.
  g.Header(4, 4, testsupport::GrayTable(2)).Loop(40000);
  g.Control(1, 5).SolidImage(0, 0, 4, 4, 0).Control(1, 5).SolidImage(0, 0, 4, 4, 1).Trailer();
  ASSERT_EQ(Load(g.Bytes(), 0), 2);
  EXPECT_EQ(c().Loops(), 40000);
  EXPECT_EQ(c().LoopsRemaining(), 40000);
  EXPECT_EQ(c().Action(), 1);
}

// ---- Releasing ----

TEST_F(BuildTest, ClearGifReleasesEveryGdiObject) {
  ASSERT_EQ(Load(Gif({{0, 0, 4, 8, 1}, {0, 0, 8, 8, 2, uint8_t{3}}}), 0), 2);
  ASSERT_NE(c().CanvasData().MaskBitmap, nullptr);
  EXPECT_GT(Delta().total(), 0);
  rig.host.Paint();
  rig.loop.Advance(200);  // a few frames drawn through the canvas
  c().ClearGif();
  EXPECT_EQ(Delta().total(), 0);
  EXPECT_EQ(c().Strip().DC, nullptr);
  EXPECT_EQ(c().Strip().Bitmap, nullptr);
  EXPECT_EQ(c().Strip().OldBitmap, nullptr);
  EXPECT_EQ(c().CanvasData().DC, nullptr);
  EXPECT_EQ(c().CanvasData().Bitmap, nullptr);
  EXPECT_EQ(c().CanvasData().MaskBitmap, nullptr);
  EXPECT_EQ(c().FrameCount(), 0);
  EXPECT_EQ(c().CurrentFrame(), 0);
  EXPECT_EQ(c().BuiltFrames(), 0);
  EXPECT_FALSE(c().HasMaskColorTable());
  EXPECT_TRUE(c().ColorTableData().Entries.empty());
  EXPECT_EQ(c().ColorTableData().Slot, 0);
  EXPECT_EQ(Internals::ThunkBlock(c()), 0u);
  EXPECT_EQ(rig.loop.ArmedTimerCount(), 0u);
}

TEST_F(BuildTest, DestroyingTheControlMidBuildReleasesEverything) {
  ASSERT_EQ(Load(Gif({{0, 0, 4, 8, 1}, {0, 0, 8, 8, 3, uint8_t{3}}}), 1), 2);
  ASSERT_EQ(c().BuiltFrames(), 1);
  rig.control.reset();
  EXPECT_EQ(Delta().total(), 0);
  EXPECT_EQ(rig.loop.ArmedTimerCount(), 0u);
  rig.loop.Advance(100);
}

TEST_F(BuildTest, ASecondLoadStopsTheOldTimerAndReplacesTheSurfaces) {
  ASSERT_EQ(Load(Gif({{0, 0, 4, 8, 1}, {0, 0, 8, 8, 2, uint8_t{3}}}), 0), 2);
  const gdi::LiveCounts first = Delta();
  const uint64_t generation = Internals::Generation(c());
  rig.loop.Advance(15);
  ASSERT_EQ(Load(Gif({{0, 0, 8, 8, 1, std::nullopt, false, false, 30}, {}, {}}), 0), 3);
  EXPECT_GT(Internals::Generation(c()), generation);
  EXPECT_EQ(Delta().dcs, 2);  // strip and canvas, no more
  EXPECT_LE(Delta().bitmaps, first.bitmaps);
  EXPECT_EQ(rig.loop.ArmedTimerCount(), 1u);
  EXPECT_EQ(rig.loop.NextDue(), std::optional<uint64_t>(rig.loop.Now() + 300));
}

// ---- Streams that must not be built as they say ----

TEST_F(BuildTest, AStripTooLargeToMakeFailsTheLoadCleanly) {
  // Three images that announce 65535 x 65535 with almost no data.
  GifBuilder g;
  g.Header(1, 1, testsupport::GrayTable(2));
  for (int i = 0; i < 3; ++i) {
    ImageSpec s;
    // One such image has 65535 x 65535 = 4294836225 pixels, past the signed 32-bit range and far
    // past the bound of 16384 x 16384 tested below, so a size computed in signed 32 bits would not
    // hold it.
    s.width = 65535;
    s.height = 65535;
    s.rawData = std::vector<uint8_t>{0x04, 0x05};
    g.Image(s);
  }
  g.Trailer();
  EXPECT_EQ(Load(g.Bytes(), 0), 0);
  EXPECT_EQ(c().FrameCount(), 0);
  EXPECT_EQ(c().CurrentFrame(), 0);
  EXPECT_FALSE(c().Buffer().HasStorage());
  EXPECT_EQ(Delta().total(), 0);
  EXPECT_EQ(c().ImageInfo().Width, 65535);  // what the parser stored stays
  EXPECT_EQ(c().ImageInfo().ScaleX, 0.0f);
}

TEST_F(BuildTest, ThousandsOfWideFramesWhoseWidthsSumPastTheLimitEndWhereTheStripIsFull) {
  GifBuilder g;
  g.Header(1, 1, testsupport::GrayTable(2));
  ImageSpec s;
  s.width = 65535;
  s.height = 2;
  s.rawData = std::vector<uint8_t>{};
  for (int i = 0; i < 32760; ++i) g.Image(s);
  g.Trailer();
  // However they are laid out, the frames take their area: as many as the
  // budget holds of it, and side by side they fit exactly.
  const auto fit = static_cast<int32_t>(gdi::kDibSectionByteBudget / (65535 * 2));
  ASSERT_EQ(Load(g.Bytes(), 0), fit);
  EXPECT_EQ(c().FrameCount(), fit);
  EXPECT_EQ(c().BuiltFrames(), fit);
  EXPECT_EQ(c().ImageInfo().Width, 65535);
  EXPECT_EQ(c().ImageInfo().Height, 2);
  const gdi::DibView strip = StripView();
  EXPECT_LE(strip.stride * static_cast<size_t>(strip.height), gdi::kDibSectionByteBudget);
  EXPECT_EQ(Delta().dcs, 2);  // the strip and a canvas of 65535 x 2
}

TEST_F(BuildTest, AFrameIsEitherDecodedOrTheLoadFailsAtOneBound) {
  // One bound for the strip and the picture loader: the DIB budget, 16384 x
  // 16384 8-bit pixels. Each image's data holds its first two rows only (then
  // end-of-information), so the test writes two rows of a huge strip; the
  // strip's memory is mapped, so only those rows become resident.
  struct Case {
    std::string name;
    uint16_t width, height;
    bool loads;
  };
  // 8192 x 8200 is 65536 pixels above 64 Mi. In the last case 16383 x 16385 = 268435455 is one
  // pixel below the bound, but rows are padded to 16384 bytes, and 16384 x 16385 = 268451840 is
  // past it.
  const Case cases[] = {
      {"above the loader's former 64 Mi pixels", 8192, 8200, true},
      {"exactly the bound", 16384, 16384, true},
      {"one row past the bound", 16384, 16385, false},
      {"within the bound in pixels, past it with the rows padded", 16383, 16385, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<uint8_t> rows = Pattern(k.width, 2, 1);
    GifBuilder g;
    g.Header(k.width, k.height, testsupport::RampTable(16));
    ImageSpec s;
    s.width = k.width;
    s.height = k.height;
    s.minCodeSize = 4;
    s.rawData = testsupport::LzwEncode(rows, 4);
    g.Image(s).Trailer();
    ASSERT_EQ(Load(g.Bytes(), 0), k.loads ? 1 : 0);
    if (!k.loads) {
      EXPECT_EQ(c().FrameCount(), 0);
      EXPECT_EQ(Delta().total(), 0);
      continue;
    }
    // The data ends after two rows, so the frame's height is cut to 2 although the strip was made
    // for the announced height.
    EXPECT_EQ(c().FrameTable()(1).Height, 2);
    EXPECT_EQ(FrameBlock(1), rows);
  }
}

TEST_F(BuildTest, AFrameThatWouldMakeTheCanvasTooLargeEndsTheAnimationBeforeIt) {
  GifBuilder g;
  g.Header(1, 1, testsupport::GrayTable(2));
  g.Control(1, 5).SolidImage(0, 0, 1, 1).Control(1, 5).SolidImage(65534, 65534, 1, 1).Trailer();
  EXPECT_EQ(Load(g.Bytes(), 0), 1);
  EXPECT_EQ(c().FrameCount(), 1);
  EXPECT_EQ(c().ImageInfo().Width, 1);
  EXPECT_EQ(c().ImageInfo().Height, 1);
  EXPECT_EQ(Delta().dcs, 1);  // the strip alone
  EXPECT_EQ(c().CanvasData().DC, nullptr);
}

TEST_F(BuildTest, FramesOfWidthOrHeightZeroBuildAsEmptyAreas) {
  const std::vector<FrameDef> frames = {{0, 0, 10, 8}, {0, 0, 0, 8}, {0, 0, 10, 0}, {0, 0, 6, 8}};
  ASSERT_EQ(Load(Gif(frames, 10, 8), 0), 4);
  // The empty frames take no room: the two real ones share one row.
  EXPECT_EQ(StripView().width, 16);
  EXPECT_EQ(StripView().height, 8);
  EXPECT_EQ(c().FrameTable()(4).Offset, 10);
  EXPECT_EQ(c().FrameTable()(4).StripY, 0);
  EXPECT_EQ(FrameBlock(1), Pattern(10, 8, 1));  // the empty frames drew nothing over it
  EXPECT_EQ(FrameBlock(4), Pattern(6, 8, 4));
  rig.host.Paint();
  rig.loop.Advance(500);  // plays through the empty frames
}

TEST_F(BuildTest, AGifWhoseOnlyFrameIsEmptyStillLoads) {
  for (auto [w, h] : {std::pair<uint16_t, uint16_t>{0, 0}, {0, 5}, {5, 0}}) {
    SCOPED_TRACE(w * 100 + h);
    GifBuilder g;
    g.Header(4, 4, testsupport::GrayTable(2)).SolidImage(0, 0, w, h).Trailer();
    ASSERT_EQ(Load(g.Bytes(), 1), 1);
    EXPECT_EQ(StripView().width, std::max<int>(w, 1));
    rig.host.Paint();
  }
}

// Rows of an 8-pixel-wide image whose literal-only LZW data (16 colours: 5-bit
// codes, a clear code before every 13 pixels) is cut to its first `bytes` bytes:
// a row decodes when every code up to its last pixel is there.
int32_t RowsInLiteralData(int64_t bytes, int32_t height) {
  // n pixels take n codes plus one clear code per started group of 13, five bits each. Five bytes
  // hold 40 bits, or 8 codes: a clear and 7 pixels, no full row. Six bytes hold 9 codes, which
  // makes the 8 pixels of row one.
  int64_t pixels = 0;
  while ((pixels + 1 + (pixels + 13) / 13) * 5 <= 8 * bytes) ++pixels;
  return static_cast<int32_t>(std::min<int64_t>(height, pixels / 8));
}

TEST_F(BuildTest, AFrameCutOffByTheEndOfTheStreamKeepsTheRowsThatDecoded) {
  GifBuilder g = Builder({{}, {}, {}});
  const size_t start = g.ImageStarts()[2];
  const size_t end = g.ImageEnds()[2];
  // Descriptor (10 bytes), code size, then one sub-block: its length byte and data.
  const size_t dataStart = start + 12;
  ASSERT_LT(end - 1 - dataStart, 255u);
  bool partial = false;
  for (size_t cut = dataStart; cut <= end; ++cut) {
    SCOPED_TRACE(cut);
    ASSERT_EQ(Load(g.Truncated(cut), 0), 3);
    const int32_t rows =
        RowsInLiteralData(static_cast<int64_t>(std::min(cut, end - 1) - dataStart), 8);
    const GifFrame& f = c().FrameTable()(3);
    // The frame ends where its data does, as if the image were that high.
    EXPECT_EQ(f.Height, rows);
    const std::vector<uint8_t> pattern = Pattern(8, 8, 3);
    EXPECT_EQ(FrameBlock(3), std::vector<uint8_t>(pattern.begin(), pattern.begin() + 8 * rows));
    EXPECT_EQ(FrameBlock(1), Pattern(8, 8, 1));
    EXPECT_EQ(FrameBlock(2), Pattern(8, 8, 2));
    partial = partial || (rows > 0 && rows < 8);
    rig.host.Paint();
    rig.loop.Advance(300);
  }
  EXPECT_TRUE(partial);
  ASSERT_EQ(Load(g.Truncated(end), 0), 3);  // only the trailer missing
  EXPECT_EQ(c().FrameTable()(3).Height, 8);
}

TEST_F(BuildTest, LzwDataThatEndsPartWayKeepsTheRowsBeforeIt) {
  // The image's data ends (end-of-information code) after p pixels of 64:
  // the rows wholly before it show, the rest of the frame is gone.
  for (const int p : {0, 5, 8, 20, 63, 64}) {
    SCOPED_TRACE(p);
    GifBuilder g;
    g.Header(8, 8, testsupport::RampTable(16));
    ImageSpec whole;
    whole.width = whole.height = 8;
    whole.pixels = Pattern(8, 8, 1);
    g.Gce(GcePacked(1, false), 10).Image(whole);
    ImageSpec broken;
    broken.width = broken.height = 8;
    broken.minCodeSize = 4;
    const std::vector<uint8_t> pattern = Pattern(8, 8, 2);
    broken.rawData =
        testsupport::LzwEncode(std::vector<uint8_t>(pattern.begin(), pattern.begin() + p), 4);
    g.Gce(GcePacked(1, false), 10).Image(broken).Trailer();
    ASSERT_EQ(Load(g.Bytes(), 0), 2);
    EXPECT_EQ(c().FrameTable()(2).Height, p / 8);
    EXPECT_EQ(FrameBlock(2), std::vector<uint8_t>(pattern.begin(), pattern.begin() + p / 8 * 8));
    EXPECT_EQ(FrameBlock(1), Pattern(8, 8, 1));
  }
}

TEST_F(BuildTest, MoreImagesThanTheFrameCounterStopAtTheLastCountable) {
  rig.host.SetUserMode(false);  // design mode builds frame 1 only
  GifBuilder g;
  g.Header(1, 1, testsupport::GrayTable(2));
  for (int i = 0; i < 32770; ++i) g.SolidImage(0, 0, 1, 1, static_cast<uint8_t>(i & 1));
  g.Trailer();
  EXPECT_EQ(Load(g.Bytes(), 0), 32760);
  EXPECT_EQ(c().FrameCount(), 32760);
}

}  // namespace
}  // namespace anigif::decode_test
