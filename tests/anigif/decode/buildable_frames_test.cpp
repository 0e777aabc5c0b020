// How many leading frames the surfaces can take: the strip's budget, its width
// limit and the canvas of the logical size those frames give.
#include "anigif/decode/buildable_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "anigif/decode/surface_plan.h"
#include "platform/gdi/gdi.h"

namespace anigif {
namespace {

struct F {
  int32_t x, y, w, h;
  uint8_t disposal = 1;
};

OneBasedArray<GifFrame> Frames(const std::vector<F>& fs) {
  OneBasedArray<GifFrame> frames;
  frames.ResizePreserve(static_cast<int32_t>(fs.size()));
  for (size_t i = 0; i < fs.size(); ++i) {
    GifFrame& g = frames(static_cast<int64_t>(i) + 1);
    g.Left = fs[i].x;
    g.Top = fs[i].y;
    g.Width = fs[i].w;
    g.Height = fs[i].h;
    g.Disposal = fs[i].disposal;
  }
  return frames;
}

// Whether frames 1..count alone fit, as a run-mode build of them plans them.
bool Fits(const std::vector<F>& fs, size_t count) {
  const std::vector<F> leading(fs.begin(), fs.begin() + static_cast<long>(count));
  int32_t w = 0, h = 0;
  for (const F& f : leading) {
    w = std::max(w, f.x + f.w);
    h = std::max(h, f.y + f.h);
  }
  OneBasedArray<FrameSpan> spans;
  spans.ResizePreserve(static_cast<int32_t>(count));
  return PlanSurfaces(Frames(leading), spans, false, w, h).Fits;
}

TEST(BuildableFrameCount, TheFramesBeforeTheFirstThatTheSurfacesCannotTake) {
  const F small{0, 0, 8, 8};
  const F huge{0, 0, 65535, 65535};
  // 1 MiB frames that never need a canvas (each restores the background):
  // the strip holds 256 of them.
  std::vector<F> mebibytes(300, F{0, 0, 1024, 1024, 2});
  // 1 x 1 patches kept under the next: the canvas of 9001 x 9001 fits in
  // 24 bits, the one of 9501 x 9501 does not.
  const std::vector<F> canvas = {{0, 0, 1, 1}, {9000, 9000, 1, 1}, {9500, 9500, 1, 1}, small};
  struct Case {
    std::string name;
    std::vector<F> frames;
    int32_t expected;
  } cases[] = {
      {"all small", {small, small, small}, 3},
      {"a huge second frame", {small, huge, small}, 1},
      {"a huge first frame", {huge, small}, 0},
      {"a first frame of exactly the budget, then a small one", {{0, 0, 16384, 16384}, small}, 1},
      {"a strip full after 256 frames", mebibytes, 256},
      {"a canvas too large from the third frame on", canvas, 2},
      {"a first frame at the far corner, alone", {{65534, 65534, 1, 1}}, 1},
      {"a first frame at the far corner, then a patch that needs the canvas",
       {{65534, 65534, 1, 1}, small},
       1},
      {"frames that restore the background need no canvas",
       {{65534, 65534, 1, 1, 2}, {0, 0, 1, 1, 2}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneBasedArray<FrameSpan> spans;
    spans.ResizePreserve(static_cast<int32_t>(c.frames.size()) + 5);
    const int32_t kept = BuildableFrameCount(Frames(c.frames), spans);
    EXPECT_EQ(kept, c.expected);
    // What is kept fits, and one frame more would not.
    if (kept > 0) {
      EXPECT_TRUE(Fits(c.frames, static_cast<size_t>(kept)));
    }
    if (static_cast<size_t>(kept) < c.frames.size()) {
      EXPECT_FALSE(Fits(c.frames, static_cast<size_t>(kept) + 1));
    }
  }
  EXPECT_EQ(BuildableFrameCount(OneBasedArray<GifFrame>{}, OneBasedArray<FrameSpan>{}), 0);
}

}  // namespace
}  // namespace anigif
