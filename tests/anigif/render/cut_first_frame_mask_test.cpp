// A first frame over the whole screen whose data breaks part way: the surfaces
// were chosen before decoding, for a frame that covers everything, but only its
// top rows decoded. Below them nothing has been painted yet, so the surface
// shows through there, over black and over white, as for a first frame that
// was that small to begin with; later patches still show.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/anigif/render/render_fixture.h"

namespace render_test {
namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
const std::vector<Rgb> kTable{kRed, kGreen, kBlue, kYellow};

constexpr int kSide = 32;
// Frame 1's data ends inside row 10: rows 0 to 9 decode.
constexpr int kDecodedRows = 10;
constexpr size_t kPixelsKept = kDecodedRows * kSide + 7;

struct Patch {
  int left, top, width, height;
  uint8_t index;
};
// Frames 2 and 3, below frame 1's decoded rows.
const Patch kPatches[] = {{20, 14, 8, 6, 2}, {4, 24, 10, 8, 3}};

uint8_t FirstFrameAt(int x, int y) {
  return static_cast<uint8_t>((x / 4 + y) % 2);  // red and green, opaque
}

std::vector<uint8_t> CutFirstFrameGif() {
  GifBuilder g;
  g.Header(kSide, kSide, kTable);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) pixels.push_back(FirstFrameAt(x, y));
  pixels.resize(kPixelsKept);
  ImageSpec cut;
  cut.width = cut.height = kSide;
  cut.minCodeSize = 2;
  cut.rawData = testsupport::LzwEncode(pixels, 2);
  g.Control(1, 10).Image(cut);
  for (const Patch& p : kPatches) {
    g.Control(1, 10).SolidImage(static_cast<uint16_t>(p.left), static_cast<uint16_t>(p.top),
                                static_cast<uint16_t>(p.width), static_cast<uint16_t>(p.height),
                                p.index);
  }
  return g.Trailer().Bytes();
}

// What the canvas holds at (x, y) after frames 1..frame; nothing where no
// frame has painted.
std::optional<Rgb> PaintedAt(int frame, int x, int y) {
  std::optional<Rgb> out;
  if (y < kDecodedRows) out = kTable[FirstFrameAt(x, y)];
  for (int i = 0; i + 1 < frame; ++i) {
    const Patch& p = kPatches[i];
    if (x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height) {
      out = kTable[p.index];
    }
  }
  return out;
}

class CutFirstFrameMaskTest : public RenderFixture {
 protected:
  void ExpectFrame(int frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    ASSERT_EQ(control().CurrentFrame(), frame);
    const std::vector<uint32_t> overBlack = PaintOver(kBlack);
    const std::vector<uint32_t> overWhite = PaintOver(kWhite);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const std::optional<Rgb> here = PaintedAt(frame, x, y);
        const size_t i = static_cast<size_t>(y * kSide + x);
        ASSERT_EQ(overBlack[i], here ? Px(*here) : Px(kBlack)) << "over black at " << x << "," << y;
        ASSERT_EQ(overWhite[i], here ? Px(*here) : Px(kWhite)) << "over white at " << x << "," << y;
      }
    }
  }
};

TEST_F(CutFirstFrameMaskTest, BelowTheDecodedRowsTheSurfaceShowsInEveryBuildCourse) {
  struct Case {
    const char* what;
    int32_t delayAnimation;
  };
  // 0: every frame at once, frame 1 beside the others; 1: frame 1 alone, the
  // others from the deferred-build timer.
  const Case cases[] = {{"all frames at once", 0}, {"frames 2 and 3 deferred", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeControl(kSide, kSide);
    control().DelayAnimation(c.delayAnimation);
    ASSERT_TRUE(Load(CutFirstFrameGif()));
    ASSERT_NE(control().CanvasData().Bitmap, nullptr);
    EXPECT_EQ(control().FrameTable()(1).Height, kDecodedRows);
    EXPECT_NE(control().CanvasData().MaskBitmap, nullptr);
    EXPECT_TRUE(control().HasMaskColorTable());
    ExpectFrame(1);
    if (c.delayAnimation != 0) {
      ASSERT_EQ(control().BuiltFrames(), 1);
      loop_.Advance(25);  // the deferred build
      ASSERT_EQ(control().BuiltFrames(), 3);
      ExpectFrame(1);
    }
    for (int frame : {2, 3, 1}) {
      control().Action(3);
      ExpectFrame(frame);
    }
  }
}

}  // namespace
}  // namespace render_test
