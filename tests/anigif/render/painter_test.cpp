// The frame painter on real surfaces: transparency through the strip's mask
// table, the colour-table cache, composition with disposal 2 and 3, the solid
// background, placement with offsets, mirroring and the design-mode outline.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/anigif/animation_state_print.h"
#include "tests/anigif/render/render_fixture.h"

namespace render_test {
namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;
using State = anigif::animate::AnimationState;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
const std::vector<Rgb> kTable{kRed, kGreen, kBlue, kYellow};
const std::vector<Rgb> kLocal{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};

// A diagonal pattern of the four indexes.
std::vector<uint8_t> Diagonal(int w, int h) {
  std::vector<uint8_t> p;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.push_back(static_cast<uint8_t>((x + 2 * y) % 4));
  }
  return p;
}

ImageSpec Spec(uint16_t left, uint16_t top, uint16_t w, uint16_t h, std::vector<uint8_t> pixels,
               std::vector<Rgb> local = {}) {
  ImageSpec s;
  s.left = left;
  s.top = top;
  s.width = w;
  s.height = h;
  s.pixels = std::move(pixels);
  s.localTable = std::move(local);
  return s;
}

std::vector<uint8_t> Solid(int w, int h, uint8_t index) {
  return std::vector<uint8_t>(static_cast<size_t>(w) * h, index);
}

uint32_t SysColorPx(int index) {
  const gdi::COLORREF c = gdi::GetSysColor(index);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Frame i's pixels in the strip (colour indexes), rows top-down.
std::vector<uint8_t> StripPixels(const anigif::ucAniGIF& c, int32_t i) {
  gdi::DibView v;
  EXPECT_TRUE(gdi::GetDibView(c.Strip().Bitmap, &v));
  const anigif::GifFrame& f = c.FrameTable()(i);
  std::vector<uint8_t> out;
  for (int y = 0; y < f.Height; ++y) {
    const int stripRow = f.StripY + y;
    const size_t row = static_cast<size_t>(v.topDown ? stripRow : v.height - 1 - stripRow);
    for (int x = 0; x < f.Width; ++x) out.push_back(v.bits[row * v.stride + f.Offset + x]);
  }
  return out;
}

std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& p, int w, int h) {
  std::vector<uint8_t> out(p.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out[y * w + x] = p[(h - 1 - y) * w + x];
  }
  return out;
}

std::vector<uint8_t> FlipColumns(const std::vector<uint8_t>& p, int w, int h) {
  std::vector<uint8_t> out(p.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out[y * w + x] = p[y * w + (w - 1 - x)];
  }
  return out;
}

class PainterTest : public RenderFixture {};

// ---- transparency and the colour-table cache (direct drawing) ----

TEST_F(PainterTest, TransparentFrameShowsTheSurfaceExactlyAtTheTransparentIndex) {
  const std::vector<uint8_t> pixels = Diagonal(4, 4);
  GifBuilder b;
  b.Header(4, 4, kTable).Control(1, 10, uint8_t{1}).Image(Spec(0, 0, 4, 4, pixels)).Trailer();
  // Unscaled and stretched to exactly 2x and 3x (each target pixel inside one source pixel).
  for (int scale : {1, 2, 3}) {
    SCOPED_TRACE(scale);
    MakeControl(4 * scale, 4 * scale);
    ASSERT_TRUE(Load(b.Bytes()));
    ASSERT_EQ(control().ImageInfo().ScaleX, static_cast<float>(scale));
    ASSERT_EQ(control().CanvasData().Bitmap, nullptr);
    host().Paint();
    for (int y = 0; y < 4 * scale; ++y) {
      for (int x = 0; x < 4 * scale; ++x) {
        const uint8_t index = pixels[(y / scale) * 4 + x / scale];
        EXPECT_EQ(At(x, y), index == 1 ? Px(kBack) : Px(kTable[index])) << x << "," << y;
      }
    }
  }
}

TEST_F(PainterTest, OpaqueFrameAfterATransparentOneShowsThatIndexInItsRealColour) {
  GifBuilder b;
  b.Header(4, 4, kTable);
  b.Control(2, 10, uint8_t{1}).Image(Spec(0, 0, 4, 4, Diagonal(4, 4)));
  b.Control(2, 10).Image(Spec(0, 0, 4, 4, Solid(4, 4, 1)));
  MakeControl(4, 4);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  ASSERT_EQ(control().CanvasData().Bitmap, nullptr);  // every frame disposal 2: direct
  host().Paint();
  EXPECT_EQ(At(1, 0), Px(kBack));  // frame 1: index 1 is transparent
  control().Action(3);             // frame 2, painted at once
  ASSERT_EQ(control().CurrentFrame(), 2);
  for (uint32_t p : Snapshot()) ASSERT_EQ(p, Px(kGreen));
}

TEST_F(PainterTest, ConsecutiveOpaqueFramesWithTheSameTableLoadItOnce) {
  GifBuilder b;
  b.Header(4, 4, kTable);
  b.Control(2, 10).Image(Spec(0, 0, 4, 4, Diagonal(4, 4)));
  b.Control(2, 10).Image(Spec(0, 0, 4, 4, Solid(4, 4, 2)));
  b.Control(2, 10).Image(Spec(0, 0, 4, 4, Solid(4, 4, 3), kLocal));
  b.Control(2, 10, uint8_t{0}).Image(Spec(0, 0, 4, 4, Solid(4, 4, 3)));
  MakeControl(4, 4);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  host().Paint();
  const int64_t afterFirst = Internals::ColorTableLoads(control());
  EXPECT_EQ(At(0, 0), Px(kRed));

  control().Action(3);  // frame 2: same global table, opaque
  EXPECT_EQ(Internals::ColorTableLoads(control()), afterFirst);
  EXPECT_EQ(At(0, 0), Px(kBlue));
  host().Paint();  // the same frame again
  EXPECT_EQ(Internals::ColorTableLoads(control()), afterFirst);

  control().Action(3);  // frame 3: its own table
  EXPECT_EQ(Internals::ColorTableLoads(control()), afterFirst + 1);
  EXPECT_EQ(At(3, 3), Px(kLocal[3]));

  control().Action(3);  // frame 4: global table, transparent: mask table and colours
  EXPECT_EQ(Internals::ColorTableLoads(control()), afterFirst + 3);
  EXPECT_EQ(At(3, 3), Px(kYellow));
  EXPECT_EQ(Internals::ColorCacheSlot(control()), -1);
}

TEST_F(PainterTest, IndexOutsideTheFramesTableShowsBlackNotAnEarlierFramesColour) {
  const std::vector<Rgb> twoColours{kRed, kGreen};
  GifBuilder b;
  b.Header(4, 4, twoColours);
  b.Control(2, 10).Image(Spec(0, 0, 4, 4, Solid(4, 4, 3), kLocal));
  b.Control(2, 10).Image(Spec(0, 0, 4, 4, Solid(4, 4, 3)));  // index 3 of a 2-colour table
  b.Control(2, 10, uint8_t{0}).Image(Spec(0, 0, 4, 4, Solid(4, 4, 3), kLocal));
  b.Control(2, 10, uint8_t{0}).Image(Spec(0, 0, 4, 4, Solid(4, 4, 3)));
  MakeControl(4, 4);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  host().Paint();
  EXPECT_EQ(At(0, 0), Px(kLocal[3]));
  control().Action(3);
  for (uint32_t p : Snapshot()) ASSERT_EQ(p, 0u);
  // The same with transparency: the out-of-table index is opaque black.
  control().Action(3);
  EXPECT_EQ(At(0, 0), Px(kLocal[3]));
  control().Action(3);
  for (uint32_t p : Snapshot()) ASSERT_EQ(p, 0u);
}

TEST_F(PainterTest, FrameOfNoWidthOrHeightDrawsNothingNotEvenTheBackground) {
  GifBuilder b;
  b.Header(4, 4, kTable);
  b.Control(2, 10).Image(Spec(0, 0, 4, 4, Solid(4, 4, 0)));
  b.Control(2, 10).SolidImage(0, 0, 0, 4, 1);
  b.Control(2, 10).SolidImage(0, 0, 4, 0, 1);
  MakeControl(4, 4);
  control().DelayAnimation(0);
  control().SolidBkgColorUsed(true);
  control().SolidBkgColor(static_cast<int32_t>(ColorRef(kBlue)));
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  host().Paint();
  EXPECT_EQ(At(0, 0), Px(kRed));
  for (int frame : {2, 3}) {
    control().Action(3);
    ASSERT_EQ(control().CurrentFrame(), frame);
    for (uint32_t p : Snapshot()) ASSERT_EQ(p, Px(kBack)) << frame;
  }
}

TEST_F(PainterTest, UnbuiltFrameIsNotDrawn) {
  GifBuilder b;
  b.Header(4, 4, kTable);
  b.Control(1, 10).Image(Spec(0, 0, 4, 4, Solid(4, 4, 0)));
  b.Control(1, 10).Image(Spec(0, 0, 4, 4, Solid(4, 4, 1)));
  MakeControl(4, 4);
  control().DelayAnimation(1);  // frame 2 waits for the deferred build
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  ASSERT_EQ(control().BuiltFrames(), 1);
  host().Paint();
  EXPECT_FALSE(Internals::DrawFrame(control(), 2, host().hDC()));
  EXPECT_FALSE(Internals::DrawFrame(control(), 0, host().hDC()));
  for (uint32_t p : Snapshot()) ASSERT_EQ(p, Px(kRed));
  loop_.Advance(20);
  ASSERT_EQ(control().BuiltFrames(), 2);
  EXPECT_TRUE(Internals::DrawFrame(control(), 2, host().hDC()));
  EXPECT_EQ(At(0, 0), Px(kGreen));
}

// ---- the solid background ----

TEST_F(PainterTest, BackgroundFillWithASystemColour) {
  GifBuilder b;
  b.Header(4, 4, kTable).Control(1, 10, uint8_t{1}).Image(Spec(0, 0, 4, 4, Diagonal(4, 4)));
  MakeControl(4, 4);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  const gdi::LiveCounts before = gdi::GetLiveCounts();
  control().SolidBkgColorUsed(true);
  control().SolidBkgColor(static_cast<int32_t>(0x80000005u));  // system colour 5
  host().Paint();
  ASSERT_NE(SysColorPx(5), Px(kBack));
  EXPECT_EQ(At(1, 0), SysColorPx(5));  // index 1: transparent
  EXPECT_EQ(At(0, 0), Px(kRed));
  // The brush lives only for the fill.
  EXPECT_EQ(gdi::GetLiveCounts().brushes, before.brushes);
}

TEST_F(PainterTest, BackgroundSettersRepaintOnlyInDesignMode) {
  for (bool runMode : {true, false}) {
    MakeControl(4, 4, runMode);
    int paints = host().PaintCount();
    control().SolidBkgColor(0x123456);  // not used yet: no repaint
    EXPECT_EQ(host().PaintCount(), paints);
    control().SolidBkgColorUsed(true);
    EXPECT_EQ(host().PaintCount(), paints + (runMode ? 0 : 1));
    paints = host().PaintCount();
    control().SolidBkgColor(0x654321);
    EXPECT_EQ(host().PaintCount(), paints + (runMode ? 0 : 1));
    EXPECT_EQ(control().SolidBkgColor(), 0x654321);
    EXPECT_TRUE(control().SolidBkgColorUsed());
    EXPECT_TRUE(host().ChangeNotices().empty());
  }
}

// ---- composition on the canvas ----

// Frame 1 covers the screen in red, frame 2 puts green on the top-left
// quarter and has the given disposal, frame 3 puts blue on the bottom-right.
std::vector<uint8_t> ThreeLayers(int disposal2, bool firstHasHole) {
  GifBuilder b;
  b.Header(4, 4, kTable);
  std::vector<uint8_t> first = Solid(4, 4, 0);
  if (firstHasHole) {
    first[0] = 3;  // (0, 0) transparent in frame 1
    b.Control(1, 10, uint8_t{3});
  } else {
    b.Control(1, 10);
  }
  b.Image(Spec(0, 0, 4, 4, first));
  b.Control(disposal2, 10).Image(Spec(0, 0, 2, 2, Solid(2, 2, 1)));
  b.Control(1, 10).Image(Spec(2, 2, 2, 2, Solid(2, 2, 2)));
  return b.Trailer().Bytes();
}

// The expected surface as a 4 x 4 picture of colours.
void ExpectSurface(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i], expected[i]) << "pixel " << i % 4 << "," << i / 4;
  }
}

TEST_F(PainterTest, DisposalTwoMakesTheFrameAreaTransparentForTheNextFrame) {
  MakeControl(4, 4);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(ThreeLayers(2, false)));
  ASSERT_NE(control().CanvasData().Bitmap, nullptr);
  ASSERT_NE(control().CanvasData().MaskBitmap, nullptr);
  const uint32_t R = Px(kRed), G = Px(kGreen), B = Px(kBlue), S = Px(kBack);
  host().Paint();
  ExpectSurface(Snapshot(), std::vector<uint32_t>(16, R));
  control().Action(3);
  ExpectSurface(Snapshot(), {G, G, R, R, G, G, R, R, R, R, R, R, R, R, R, R});
  control().Action(3);
  ExpectSurface(Snapshot(), {S, S, R, R, S, S, R, R, R, R, B, B, R, R, B, B});
}

TEST_F(PainterTest, DisposalTwoShowsTheBackgroundColourWhenUsed) {
  MakeControl(4, 4);
  control().DelayAnimation(0);
  control().SolidBkgColorUsed(true);
  control().SolidBkgColor(static_cast<int32_t>(ColorRef(kYellow)));
  ASSERT_TRUE(Load(ThreeLayers(2, false)));
  const uint32_t R = Px(kRed), G = Px(kGreen), B = Px(kBlue), Y = Px(kYellow);
  host().Paint();
  ExpectSurface(Snapshot(), std::vector<uint32_t>(16, R));
  control().Action(3);
  ExpectSurface(Snapshot(), {G, G, R, R, G, G, R, R, R, R, R, R, R, R, R, R});
  control().Action(3);
  // The quarter that frame 2 gave back shows the background colour; what
  // frame 1 drew elsewhere stays.
  ExpectSurface(Snapshot(), {Y, Y, R, R, Y, Y, R, R, R, R, B, B, R, R, B, B});
}

TEST_F(PainterTest, DisposalThreeRestoresTheCanvasAsItWasBeforeTheFrame) {
  MakeControl(4, 4);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(ThreeLayers(3, true)));
  ASSERT_NE(control().CanvasData().MaskBitmap, nullptr);
  const uint32_t R = Px(kRed), G = Px(kGreen), B = Px(kBlue), S = Px(kBack);
  host().Paint();
  ExpectSurface(Snapshot(), {S, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R});
  control().Action(3);
  ExpectSurface(Snapshot(), {G, G, R, R, G, G, R, R, R, R, R, R, R, R, R, R});
  control().Action(3);
  // Frame 2's area is as frame 1 left it, its transparent pixel included.
  ExpectSurface(Snapshot(), {S, R, R, R, R, R, R, R, R, R, B, B, R, R, B, B});
}

TEST_F(PainterTest, ATransparentPatchKeepsWhatEarlierFramesDrewUnderItsHoles) {
  // Frame 1 covers the screen in red; frame 2's left half is transparent
  // (index 3), its right half green; frame 3's disposal 2 gives the canvas a
  // mask. Under frame 2's holes the mask must stay opaque for frame 1's red.
  std::vector<uint8_t> patch;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) patch.push_back(x < 2 ? 3 : 1);
  }
  GifBuilder b;
  b.Header(4, 4, kTable);
  b.Control(1, 10).Image(Spec(0, 0, 4, 4, Solid(4, 4, 0)));
  b.Control(1, 10, uint8_t{3}).Image(Spec(0, 0, 4, 4, patch));
  b.Control(2, 10).Image(Spec(3, 3, 1, 1, Solid(1, 1, 2)));
  MakeControl(4, 4);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  ASSERT_NE(control().CanvasData().MaskBitmap, nullptr);
  const uint32_t R = Px(kRed), G = Px(kGreen);
  host().Paint();
  control().Action(3);
  ExpectSurface(Snapshot(), {R, R, G, G, R, R, G, G, R, R, G, G, R, R, G, G});
}

TEST_F(PainterTest, CanvasWithBackgroundKeepsWhatEarlierFramesDrew) {
  // Frame 2 is transparent (index 3, unused in its pixels), so a canvas is made;
  // frame 1 covers the screen opaquely, so no mask. Most optimised animations
  // look like this: later frames are patches over the first.
  GifBuilder b;
  b.Header(4, 4, kTable);
  b.Control(1, 10).Image(Spec(0, 0, 4, 4, Solid(4, 4, 0)));
  b.Control(1, 10, uint8_t{3}).Image(Spec(0, 0, 2, 2, Solid(2, 2, 1)));
  MakeControl(4, 4);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  ASSERT_NE(control().CanvasData().Bitmap, nullptr);
  ASSERT_EQ(control().CanvasData().MaskBitmap, nullptr);
  const uint32_t R = Px(kRed), G = Px(kGreen);
  host().Paint();
  control().Action(3);
  ExpectSurface(Snapshot(), {G, G, R, R, G, G, R, R, R, R, R, R, R, R, R, R});

  control().SolidBkgColorUsed(true);
  control().SolidBkgColor(static_cast<int32_t>(ColorRef(kYellow)));
  control().Action(3);  // frame 1 again
  ExpectSurface(Snapshot(), std::vector<uint32_t>(16, R));
  control().Action(3);  // frame 2 added to the canvas as frame 1 left it
  ExpectSurface(Snapshot(), {G, G, R, R, G, G, R, R, R, R, R, R, R, R, R, R});
}

TEST_F(PainterTest, CanvasWithBackgroundShowsTheColourWhereTransparencyLeavesItOpen) {
  // Frame 1 has a transparent pixel at (0, 0), frame 2 a disposal-3 patch,
  // frame 3 a patch at the bottom right: the hole shows the background colour,
  // stretched too, and the canvas itself never takes the colour.
  const uint32_t R = Px(kRed), G = Px(kGreen), B = Px(kBlue), Y = Px(kYellow);
  const std::vector<std::vector<uint32_t>> expected = {
      {Y, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R},
      {G, G, R, R, G, G, R, R, R, R, R, R, R, R, R, R},
      {Y, R, R, R, R, R, R, R, R, R, B, B, R, R, B, B},
  };
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    MakeControl(4 * scale, 4 * scale);
    control().DelayAnimation(0);
    control().SolidBkgColorUsed(true);
    control().SolidBkgColor(static_cast<int32_t>(ColorRef(kYellow)));
    ASSERT_TRUE(Load(ThreeLayers(3, true)));
    ASSERT_NE(control().CanvasData().MaskBitmap, nullptr);
    for (size_t frame = 0; frame < expected.size(); ++frame) {
      SCOPED_TRACE(frame + 1);
      if (frame == 0) {
        host().Paint();
      } else {
        control().Action(3);
      }
      std::vector<uint32_t> sampled;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) sampled.push_back(At(x * scale, y * scale));
      }
      ExpectSurface(sampled, expected[frame]);
    }
  }
}

// ---- placement with offsets ----

// 40 x 8: the left half red, the right half green.
std::vector<uint8_t> Halves(int frames) {
  std::vector<uint8_t> p;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 40; ++x) p.push_back(x < 20 ? 0 : 1);
  }
  GifBuilder b;
  b.Header(40, 8, kTable);
  for (int i = 0; i < frames; ++i) b.Control(1, 10).Image(Spec(0, 0, 40, 8, p));
  return b.Trailer().Bytes();
}

// A frame whose rectangle lies beyond 32 bits cannot be placed on any
// surface: it is not drawn, the paint raises nothing, and the same frame
// shows again once the offset is back in range.
TEST_F(PainterTest, AFrameThatCannotBePlacedIsNotDrawn) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    uint16_t left, top;
    int client;  // a square client; with stretch mode 2 it sets the scale
    int32_t stretch;
    int32_t offsetX, offsetY;
  } cases[] = {
      {"unscaled one past the last column", 1, 0, 2, 0, kMax, 0},
      {"unscaled one past the last row", 0, 1, 2, 0, 0, kMax},
      {"scaled past the last column", 0, 0, 8, 2, kMax, 0},
      {"scaled past the first row", 0, 0, 8, 2, 0, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GifBuilder b;
    b.Header(2, 2, kTable).Image(Spec(c.left, c.top, 1, 1, Solid(1, 1, 1))).Trailer();
    MakeControl(c.client, c.client);
    control().Stretch(c.stretch);
    ASSERT_TRUE(Load(b.Bytes()));
    ASSERT_EQ(control().CanvasData().Bitmap, nullptr);
    control().OffsetX(c.offsetX);
    control().OffsetY(c.offsetY);
    EXPECT_FALSE(Internals::DrawFrame(control(), 1, host().hDC()));
    host().Paint();
    EXPECT_EQ(host().Faults().Count(), 0u) << host().Faults().First();
    for (uint32_t p : Snapshot()) ASSERT_EQ(p, Px(kBack));

    control().OffsetX(0);
    control().OffsetY(0);
    EXPECT_TRUE(Internals::DrawFrame(control(), 1, host().hDC()));
    // Stretch mode 2 scales the 1 x 1 image to the whole client.
    const int scale = c.stretch == 2 ? c.client : 1;
    EXPECT_EQ(At(c.left * scale, c.top * scale), Px(kGreen));
  }
}

// Composed drawing puts the canvas at the unscaled offsets: the extreme
// offsets still place it (outside the surface) and nothing is raised.
TEST_F(PainterTest, ComposedDrawingAtTheExtremeOffsetsRaisesNothing) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  for (int32_t stretch : {0, 2}) {
    for (int32_t offset : {kMax, kMin, kMax - 3}) {
      SCOPED_TRACE(std::to_string(stretch) + " " + std::to_string(offset));
      MakeControl(8, 8);
      control().Stretch(stretch);
      control().DelayAnimation(0);
      ASSERT_TRUE(Load(ThreeLayers(1, true)));
      ASSERT_NE(control().CanvasData().Bitmap, nullptr);
      control().OffsetX(offset);
      control().OffsetY(offset);
      host().Paint();
      control().Action(3);
      EXPECT_EQ(host().Faults().Count(), 0u) << host().Faults().First();
      for (uint32_t p : Snapshot()) ASSERT_EQ(p, Px(kBack));
    }
  }
}

TEST_F(PainterTest, CanvasMaskOfAFrameBelowAnotherInTheStripComesFromItsOwnRows) {
  // The 8 x 2 patch stands under the 8 x 4 first frame in the packed strip,
  // so its mask must be read from rows 4 and 5 of the strip, not from the top.
  const std::vector<uint8_t> patch = Diagonal(8, 2);
  GifBuilder b;
  b.Header(8, 8, kTable);
  b.Control(1, 10).Image(Spec(0, 0, 8, 4, Solid(8, 4, 0)));
  b.Control(1, 10, uint8_t{1}).Image(Spec(0, 5, 8, 2, patch));
  MakeControl(8, 7);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  ASSERT_NE(control().CanvasData().MaskBitmap, nullptr);
  ASSERT_EQ(control().FrameTable()(2).StripY, 4);
  host().Paint();
  control().Action(3);
  ASSERT_EQ(control().CurrentFrame(), 2);
  std::vector<uint32_t> want(56, Px(kBack));  // the logical screen is 8 x 7, from the frames
  for (int i = 0; i < 32; ++i) want[static_cast<size_t>(i)] = Px(kRed);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t index = patch[static_cast<size_t>(y * 8 + x)];
      if (index != 1) want[static_cast<size_t>((5 + y) * 8 + x)] = Px(kTable[index]);
    }
  }
  ExpectSurface(Snapshot(), want);
}

TEST_F(PainterTest, DirectDrawingScalesTheOffsetWithTheFrame) {
  MakeControl(20, 4);
  control().Stretch(2);  // factors 0.5 and 0.5
  ASSERT_TRUE(Load(Halves(1)));
  ASSERT_EQ(control().CanvasData().Bitmap, nullptr);
  ASSERT_EQ(control().ImageInfo().ScaleX, 0.5f);
  const int modeBefore = gdi::GetStretchBltMode(host().hDC());
  control().OffsetX(-10);  // repaints: 5 pixels left
  // The halftone mode is the painter's only while it stretches.
  EXPECT_EQ(gdi::GetStretchBltMode(host().hDC()), modeBefore);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 20; ++x) {
      const uint32_t want = x < 5 ? Px(kRed) : x < 15 ? Px(kGreen) : Px(kBack);
      EXPECT_EQ(At(x, y), want) << x << "," << y;
    }
  }
}

TEST_F(PainterTest, ComposedDrawingMovesByTheUnscaledOffset) {
  MakeControl(20, 4);
  control().Stretch(2);
  control().DelayAnimation(2);
  ASSERT_TRUE(Load(Halves(2)));
  loop_.Advance(20);  // the deferred build
  ASSERT_NE(control().CanvasData().Bitmap, nullptr);
  control().OffsetX(-10);  // 10 pixels left
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 20; ++x) {
      const uint32_t want = x < 10 ? Px(kGreen) : Px(kBack);
      EXPECT_EQ(At(x, y), want) << x << "," << y;
    }
  }
}

// ---- mirroring ----

// A 599 x 10 animation: frame 1 covers it, frame 2 is 100 x 5 at (10, 2).
std::vector<uint8_t> MirrorFixture(std::vector<uint8_t>* frame2Pixels) {
  std::vector<uint8_t> p;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 100; ++x) p.push_back(static_cast<uint8_t>((x / 7 + y) % 4));
  }
  *frame2Pixels = p;
  GifBuilder b;
  b.Header(599, 10, kTable);
  b.Control(1, 10).Image(Spec(0, 0, 599, 10, Solid(599, 10, 0)));
  b.Control(1, 10).Image(Spec(10, 2, 100, 5, p));
  return b.Trailer().Bytes();
}

TEST_F(PainterTest, MirroredOneThenZeroRestoresFramesAndLeft) {
  std::vector<uint8_t> original;
  const std::vector<uint8_t> gif = MirrorFixture(&original);
  MakeControl(599, 10);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(gif));
  ASSERT_EQ(StripPixels(control(), 2), original);
  host().ClearChangeNotices();

  control().Mirrored(1);
  EXPECT_EQ(control().Mirrored(), 1);
  EXPECT_EQ(control().FrameTable()(2).Left, 489);
  EXPECT_EQ(control().FrameTable()(2).Top, 2);
  EXPECT_EQ(control().FrameTable()(1).Left, 0);
  EXPECT_EQ(StripPixels(control(), 2), FlipColumns(original, 100, 5));
  EXPECT_EQ(host().ChangeNotices(), std::vector<std::string>{"Mirrored"});
  EXPECT_EQ(control().AnimationState(), State::Playing);  // played on

  control().Mirrored(0);
  EXPECT_EQ(control().FrameTable()(2).Left, 10);
  EXPECT_EQ(StripPixels(control(), 2), original);
}

TEST_F(PainterTest, MirroredThreeThenOneFlipsOnlyTopBottom) {
  std::vector<uint8_t> original;
  const std::vector<uint8_t> gif = MirrorFixture(&original);
  MakeControl(599, 10);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(gif));
  control().Mirrored(3);
  EXPECT_EQ(control().FrameTable()(2).Left, 489);
  EXPECT_EQ(control().FrameTable()(2).Top, 3);
  EXPECT_EQ(StripPixels(control(), 2), FlipRows(FlipColumns(original, 100, 5), 100, 5));
  control().Mirrored(1);
  EXPECT_EQ(control().FrameTable()(2).Left, 489);
  EXPECT_EQ(control().FrameTable()(2).Top, 2);
  EXPECT_EQ(StripPixels(control(), 2), FlipColumns(original, 100, 5));
}

TEST_F(PainterTest, MirroredIgnoresOutOfRangeAndEqualValues) {
  std::vector<uint8_t> original;
  const std::vector<uint8_t> gif = MirrorFixture(&original);
  MakeControl(599, 10);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(gif));
  host().ClearChangeNotices();
  for (int32_t v : {4, -1, 0x20, 0}) control().Mirrored(v);
  EXPECT_EQ(control().Mirrored(), 0);
  EXPECT_TRUE(host().ChangeNotices().empty());
  EXPECT_EQ(StripPixels(control(), 2), original);
}

TEST_F(PainterTest, MirroredWithNothingLoadedIsStoredAndAppliedByTheNextLoad) {
  std::vector<uint8_t> original;
  const std::vector<uint8_t> gif = MirrorFixture(&original);
  MakeControl(599, 10);
  control().DelayAnimation(0);
  host().ClearChangeNotices();
  control().Mirrored(2);
  EXPECT_EQ(host().ChangeNotices(), std::vector<std::string>{"Mirrored"});
  ASSERT_TRUE(Load(gif));
  EXPECT_EQ(control().FrameTable()(2).Top, 3);
  EXPECT_EQ(StripPixels(control(), 2), FlipRows(original, 100, 5));
}

TEST_F(PainterTest, MirroredBeforeTheDeferredBuildFlipsEveryFrameOnce) {
  std::vector<uint8_t> original;
  const std::vector<uint8_t> gif = MirrorFixture(&original);
  // Reference: the style stored before a complete load.
  MakeControl(599, 10);
  control().DelayAnimation(0);
  control().Mirrored(3);
  ASSERT_TRUE(Load(gif));
  const std::vector<anigif::GifFrame> wantFrames = control().FrameTable().storage();
  const std::vector<uint8_t> want1 = StripPixels(control(), 1);
  const std::vector<uint8_t> want2 = StripPixels(control(), 2);

  // The style changed while frames 2 and up wait for the deferred build.
  MakeControl(599, 10);
  control().DelayAnimation(1);
  control().Mirrored(1);
  ASSERT_TRUE(Load(gif));
  ASSERT_EQ(control().BuiltFrames(), 1);
  control().Mirrored(3);
  loop_.Advance(20);
  ASSERT_EQ(control().BuiltFrames(), 2);
  EXPECT_EQ(control().Mirrored() & 3, 3);
  EXPECT_EQ(control().FrameTable().storage(), wantFrames);
  EXPECT_EQ(StripPixels(control(), 1), want1);
  EXPECT_EQ(StripPixels(control(), 2), want2);
}

TEST_F(PainterTest, MirroringAtRunTimeFlipsTheCanvasWithTheFrames) {
  // Frame 1 covers 8 x 2 in red, frame 2 puts a green 2 x 2 patch on the left.
  GifBuilder b;
  b.Header(8, 2, kTable);
  b.Control(1, 10).Image(Spec(0, 0, 8, 2, Solid(8, 2, 0)));
  b.Control(1, 10).Image(Spec(0, 0, 2, 2, Solid(2, 2, 1)));
  MakeControl(8, 2);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  ASSERT_NE(control().CanvasData().Bitmap, nullptr);
  host().Paint();
  control().Action(3);  // frame 2, paused: the canvas holds the patch on the left
  EXPECT_EQ(At(0, 0), Px(kGreen));
  control().Mirrored(1);  // repaints frame 2 over the flipped canvas
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(At(x, 1), x >= 6 ? Px(kGreen) : Px(kRed)) << x;
  }
}

TEST_F(PainterTest, DesignModeMirrorsOnlyFrameOne) {
  GifBuilder b;
  b.Header(6, 4, kTable);
  b.Control(1, 10).Image(Spec(0, 0, 6, 4, Diagonal(6, 4)));
  b.Control(1, 10).Image(Spec(1, 0, 2, 2, Solid(2, 2, 1)));
  MakeControl(6, 4, /*runMode=*/false);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  ASSERT_EQ(control().BuiltFrames(), 1);
  const std::vector<uint8_t> first = StripPixels(control(), 1);
  ASSERT_NE(FlipRows(first, 6, 4), first);
  control().Mirrored(2);
  EXPECT_EQ(control().Mirrored(), 2);
  EXPECT_EQ(control().FrameTable()(2).Top, 0);  // not built, not moved
  EXPECT_EQ(StripPixels(control(), 1), FlipRows(first, 6, 4));
}

// ---- design mode ----

TEST_F(PainterTest, DesignModeDrawsADottedOutlineWithoutAPicture) {
  MakeControl(20, 10, /*runMode=*/false);
  host().Paint();
  const uint32_t frameColour = SysColorPx(gdi::COLOR_WINDOWFRAME);
  ASSERT_NE(frameColour, Px(kBack));
  int drawn = 0, gaps = 0;
  for (int x = 0; x < 20; ++x) {
    for (int y : {0, 9}) {
      const uint32_t p = At(x, y);
      EXPECT_TRUE(p == frameColour || p == Px(kBack));
      (p == frameColour ? drawn : gaps)++;
    }
  }
  EXPECT_GT(drawn, 0);
  EXPECT_GT(gaps, 0);  // dotted, not solid
  for (int y = 1; y < 9; ++y) {
    for (int x = 1; x < 19; ++x) ASSERT_EQ(At(x, y), Px(kBack));
  }
}

TEST_F(PainterTest, DesignModeDrawsTheOutlineOverThePicture) {
  GifBuilder b;
  b.Header(20, 10, kTable).Control(1, 10).Image(Spec(0, 0, 20, 10, Solid(20, 10, 1))).Trailer();
  MakeControl(20, 10, /*runMode=*/false);
  ASSERT_TRUE(Load(b.Bytes()));
  host().Paint();
  const uint32_t frameColour = SysColorPx(gdi::COLOR_WINDOWFRAME);
  int drawn = 0, gaps = 0;
  for (int y = 0; y < 10; ++y) {
    for (int x : {0, 19}) {
      const uint32_t p = At(x, y);
      EXPECT_TRUE(p == frameColour || p == Px(kGreen));
      (p == frameColour ? drawn : gaps)++;
    }
  }
  EXPECT_GT(drawn, 0);
  EXPECT_GT(gaps, 0);
  for (int y = 1; y < 9; ++y) {
    for (int x = 1; x < 19; ++x) ASSERT_EQ(At(x, y), Px(kGreen));
  }
}

TEST_F(PainterTest, RunModeDrawsNoOutline) {
  GifBuilder b;
  b.Header(20, 10, kTable).Control(1, 10).Image(Spec(0, 0, 20, 10, Solid(20, 10, 1))).Trailer();
  MakeControl(20, 10);
  ASSERT_TRUE(Load(b.Bytes()));
  host().Paint();
  for (uint32_t p : Snapshot()) ASSERT_EQ(p, Px(kGreen));
}

TEST_F(PainterTest, RefreshPaintsAtOnce) {
  MakeControl(4, 4);
  const int paints = host().PaintCount();
  control().Refresh();
  EXPECT_EQ(host().PaintCount(), paints + 1);
}

}  // namespace
}  // namespace render_test
