// The part of a composed animation that no frame has painted yet: transparent,
// so the surface shows through it, whatever the first frame's size and
// whether or not any frame is transparent. Painted over black and over white,
// as the see-through host paints, unscaled and in every stretch mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "tests/anigif/render/render_fixture.h"

namespace render_test {
namespace {

using testsupport::GifBuilder;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

struct Patch {
  int left, top, width, height;
  uint8_t index;
};

// 64 x 64: frame 1 a 16 x 16 block at the origin, frames 2 and 3 patches
// elsewhere that reach the right and the bottom edge. No transparency, no
// disposal 2 or 3: nothing asks for a mask but the area frame 1 leaves open.
constexpr int kSide = 64;
const Patch kPatches[] = {{0, 0, 16, 16, 0}, {40, 8, 24, 8, 1}, {8, 48, 16, 16, 2}};
const std::vector<Rgb> kTable{kRed, kGreen, kBlue, kWhite};

std::vector<uint8_t> PatchesGif(int disposal) {
  GifBuilder b;
  b.Header(kSide, kSide, kTable);
  for (const Patch& p : kPatches) {
    b.Control(disposal, 10)
        .SolidImage(static_cast<uint16_t>(p.left), static_cast<uint16_t>(p.top),
                    static_cast<uint16_t>(p.width), static_cast<uint16_t>(p.height), p.index);
  }
  return b.Trailer().Bytes();
}

// What the canvas holds at source pixel (x, y) after frames 1..frame: the
// colour of the last frame that covers it, nothing where none does.
std::optional<Rgb> PaintedAt(int frame, int x, int y) {
  std::optional<Rgb> out;
  for (int i = 0; i < frame; ++i) {
    const Patch& p = kPatches[i];
    if (x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height) {
      out = kTable[p.index];
    }
  }
  return out;
}

class UncoveredCanvasTest : public RenderFixture {
 protected:
  // Every surface pixel whose whole halftone neighbourhood in the canvas is
  // one thing (a frame's colour, or unpainted) shows that thing: the colour
  // over either back colour, the back colour where nothing was painted.
  void ExpectFrame(int frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    ASSERT_EQ(control().CurrentFrame(), frame);
    const std::vector<uint32_t> overBlack = PaintOver(kBlack);
    const std::vector<uint32_t> overWhite = PaintOver(kWhite);
    const int w = host().width();
    const int h = host().height();
    const double sx = static_cast<double>(w) / kSide;
    const double sy = static_cast<double>(h) / kSide;
    // Unscaled every pixel is checked; stretched, those a source pixel or
    // more (beyond the filter's reach) from an edge between two things.
    const bool stretched = w != kSide || h != kSide;
    const int reachX = stretched ? static_cast<int>(std::ceil(1 / sx)) + 1 : 0;
    const int reachY = stretched ? static_cast<int>(std::ceil(1 / sy)) + 1 : 0;
    int painted = 0;
    int open = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int cx = static_cast<int>((x + 0.5) / sx);
        const int cy = static_cast<int>((y + 0.5) / sy);
        const std::optional<Rgb> here = PaintedAt(frame, cx, cy);
        bool uniform = true;
        for (int dy = -reachY; dy <= reachY && uniform; ++dy) {
          for (int dx = -reachX; dx <= reachX && uniform; ++dx) {
            const int nx = std::clamp(cx + dx, 0, kSide - 1);
            const int ny = std::clamp(cy + dy, 0, kSide - 1);
            uniform = PaintedAt(frame, nx, ny) == here;
          }
        }
        if (!uniform) continue;
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        const uint32_t onBlack = here ? Px(*here) : Px(kBlack);
        const uint32_t onWhite = here ? Px(*here) : Px(kWhite);
        ASSERT_EQ(overBlack[i], onBlack) << "over black at " << x << "," << y;
        ASSERT_EQ(overWhite[i], onWhite) << "over white at " << x << "," << y;
        (here ? painted : open)++;
      }
    }
    EXPECT_GT(painted, 0);
    EXPECT_GT(open, 0);
  }
};

TEST_F(UncoveredCanvasTest, WhatNoFrameHasPaintedShowsTheSurfaceInEveryStretchMode) {
  struct Case {
    const char* what;
    int32_t stretch;
    int clientWidth, clientHeight;
    int drawnWidth, drawnHeight;
  };
  const Case cases[] = {
      {"natural size, cut to the control", 0, 64, 64, 64, 64},
      {"natural size, the control sized to it", 4, 100, 30, 64, 64},
      {"fitted, aspect kept (1.5)", 1, 96, 128, 96, 96},
      {"filling the control (2.5 x 1.5)", 2, 160, 96, 160, 96},
      {"shrunk (0.625)", 3, 40, 40, 40, 40},
  };
  for (int disposal : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", disposal " + std::to_string(disposal));
      MakeControl(c.clientWidth, c.clientHeight);
      control().DelayAnimation(0);
      control().Stretch(c.stretch);
      ASSERT_TRUE(Load(PatchesGif(disposal)));
      ASSERT_NE(control().CanvasData().Bitmap, nullptr);
      ASSERT_EQ(host().width(), c.drawnWidth);
      ASSERT_EQ(host().height(), c.drawnHeight);
      ExpectFrame(1);
      // Frames 2 and 3 add their patches; the rest stays open until the
      // loop starts again from a cleared canvas.
      for (int frame : {2, 3, 1}) {
        control().Action(3);
        ExpectFrame(frame);
      }
    }
  }
}

// The same shape, frame 1 the whole screen: everything is painted from frame
// 1 on, so the canvas needs no mask.
TEST_F(UncoveredCanvasTest, AFirstFrameOverTheWholeScreenNeedsNoMask) {
  GifBuilder b;
  b.Header(kSide, kSide, kTable);
  b.Control(1, 10).SolidImage(0, 0, kSide, kSide, 0);
  b.Control(1, 10).SolidImage(40, 8, 24, 8, 1);
  MakeControl(kSide, kSide);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  ASSERT_NE(control().CanvasData().Bitmap, nullptr);
  EXPECT_EQ(control().CanvasData().MaskBitmap, nullptr);
  for (const Rgb& back : {kBlack, kWhite}) {
    SCOPED_TRACE(Px(back));
    host().SetBackColor(ColorRef(back));
    host().Paint();
    EXPECT_EQ(At(63, 63), Px(kRed));
  }
}

}  // namespace
}  // namespace render_test
