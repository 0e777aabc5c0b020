// A frame that cannot be built ends the animation before it: a later image
// without any colour table, or one too large for the strip or for the canvas,
// leaves the frames before it as the whole animation (frame count, logical
// size, colour tables, strip, canvas, what plays) in every course of the
// build, exactly as a stream that ended there. A first image that cannot be
// built still fails the load.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "anigif/decode/decode_threads.h"
#include "decode_fixture.h"
#include "platform/base/runtime_error.h"
#include "tests/support/forwarding_host.h"
#include "tests/support/gif_builder.h"

namespace anigif::decode_test {
namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;

// Frame k's indexes over a table of four colours.
std::vector<uint8_t> Pattern(int w, int h, int k) {
  std::vector<uint8_t> p(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = static_cast<uint8_t>((x + 2 * y + k) % 4);
  return p;
}

// Sound frame k (1..3): a 4 x 4 patch at (2k - 2, k - 1) with a table of its
// own; frames 1..2 span 6 x 5, frames 1..3 span 8 x 6.
ImageSpec Sound(int k) {
  ImageSpec s;
  s.left = static_cast<uint16_t>(2 * k - 2);
  s.top = static_cast<uint16_t>(k - 1);
  s.width = 4;
  s.height = 4;
  s.localTable = testsupport::RampTable(4, static_cast<uint8_t>(10 * k));
  s.pixels = Pattern(4, 4, k);
  return s;
}

// An image that announces w x h at (x, y) with a stub of data; with its own
// table unless told otherwise.
ImageSpec Announced(uint16_t x, uint16_t y, uint16_t w, uint16_t h, bool table = true) {
  return testsupport::StubImage(
      x, y, w, h, table ? testsupport::RampTable(4, 99) : std::vector<testsupport::Rgb>{});
}

// No global table, two loops; `sound` sound frames, then `bad`, then a sound
// frame again and a larger image with a table, which must not count either.
std::vector<uint8_t> Stream(int sound, const ImageSpec& bad) {
  GifBuilder g;
  g.Header(8, 6).Loop(2);
  for (int k = 1; k <= sound; ++k) g.Control(1, 10).Image(Sound(k));
  g.Control(1, 10).Image(bad);
  g.Control(1, 10).Image(Sound(1)).Image(Announced(0, 0, 40, 40));
  g.Trailer();
  return g.Bytes();
}

struct Case {
  std::string name;
  std::vector<uint8_t> gif;
  int32_t frames;  // 0: refused
  int32_t width, height;
};

std::vector<Case> Cases() {
  return {
      {"three then one without any table", Stream(3, Announced(0, 0, 20, 20, false)), 3, 8, 6},
      {"two then one of 65535 x 65535", Stream(2, Announced(0, 0, 65535, 65535)), 2, 6, 5},
      {"two then one that stretches the canvas to 65535 x 65535",
       Stream(2, Announced(65534, 65534, 1, 1)), 2, 6, 5},
      {"a first image without any table", Stream(0, Announced(0, 0, 4, 4, false)), 0, 0, 0},
      {"a first image of 65535 x 65535", Stream(0, Announced(0, 0, 65535, 65535)), 0, 0, 0},
  };
}

struct Course {
  std::string name;
  bool runMode;
  int32_t delayAnimation;
  bool threads;
};

const Course kCourses[] = {
    {"built at once", true, 0, false},
    {"built at once on helper threads", true, 0, true},
    {"frames 2+ deferred", true, 1, false},
    {"design mode", false, 1, false},
};

class LaterFrameCut : public ControlFixture {
 protected:
  void TearDown() override { SetParallelDecodeFromPixels(savedThreshold_); }

  const int64_t savedThreshold_ = ParallelDecodeFromPixels();
};

TEST_F(LaterFrameCut, TheAnimationEndsBeforeTheFrameThatCannotBeBuilt) {
  for (const Case& k : Cases()) {
    for (const Course& course : kCourses) {
      SCOPED_TRACE(k.name + ", " + course.name);
      SetParallelDecodeFromPixels(course.threads ? 0 : std::numeric_limits<int64_t>::max());
      rig.host.SetUserMode(course.runMode);
      rig.log.Clear();
      // The previous case's load goes, and the surfaces are counted from here.
      c().ClearGif();
      baseline = gdi::GetLiveCounts();

      const int32_t loaded = Load(k.gif, course.delayAnimation);
      EXPECT_EQ(loaded, k.frames);
      if (loaded != k.frames) continue;
      // The cut is made before anything is built.
      EXPECT_EQ(c().FrameCount(), k.frames);
      if (k.frames == 0) {
        EXPECT_EQ(c().CurrentFrame(), 0);
        EXPECT_EQ(Delta().total(), 0);
        EXPECT_EQ(rig.loop.ArmedTimerCount(), 0u);
        EXPECT_TRUE(rig.log.events.empty());
        continue;
      }
      rig.loop.Advance(20);  // the deferred build, when there is one
      const int32_t built = course.runMode ? k.frames : 1;
      EXPECT_EQ(c().BuiltFrames(), built);
      if (c().BuiltFrames() != built) continue;
      EXPECT_EQ(c().ImageInfo().Width, k.width);
      EXPECT_EQ(c().ImageInfo().Height, k.height);
      EXPECT_EQ(c().ImageInfo().Loops, 2);
      // Slot 0 (no global table) and the kept frames' own tables, no more.
      EXPECT_EQ(c().ColorTableData().SlotCount(), k.frames + 1);
      for (int32_t i = 1; i <= built; ++i) EXPECT_EQ(FrameBlock(i), Pattern(4, 4, i)) << i;

      // Nothing sized by the frame that was cut: a strip of the kept frames,
      // and a canvas of their logical size.
      const gdi::DibView strip = StripView();
      EXPECT_LE(strip.stride * static_cast<size_t>(strip.height), size_t{16} * built);
      if (!course.runMode) {
        EXPECT_EQ(Delta().dcs, 1);
        EXPECT_EQ(c().CanvasData().Bitmap, nullptr);
        continue;
      }
      EXPECT_EQ(Delta().dcs, 2);
      gdi::DibView canvas;
      ASSERT_TRUE(gdi::GetDibView(c().CanvasData().Bitmap, &canvas));
      EXPECT_EQ(canvas.width, k.width);
      EXPECT_EQ(canvas.height, k.height);
      EXPECT_FALSE(c().Buffer().HasStorage());  // the build completed

      // Two loops over the kept frames, 100 ms each, then the end.
      rig.log.Clear();
      rig.loop.Advance(2000);
      std::vector<int32_t> expected;
      for (int loop = 0; loop < 2; ++loop)
        for (int32_t i = 1; i <= k.frames; ++i) expected.push_back(i);
      EXPECT_EQ(rig.log.TimerFrames(), expected);
      EXPECT_EQ(rig.log.LoopsEndedCount(), 1);
      EXPECT_EQ(rig.loop.ArmedTimerCount(), 0u);
    }
  }
}

// A host whose ambient-mode answer raises a run-time error once, on the n-th
// question after it is armed.
class RaisingHost final : public testsupport::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  void RaiseOnQuestion(int n) { countdown_ = n; }
  bool Raised() const { return raised_; }
  bool AmbientUserMode() const override {
    if (countdown_ > 0 && --countdown_ == 0) {
      raised_ = true;
      throw vb::RuntimeError(5, "host", "Invalid procedure call");
    }
    return ForwardingHost::AmbientUserMode();
  }

 private:
  mutable int countdown_ = 0;
  mutable bool raised_ = false;
};

// A deferred build that fails once frame 1 stands ends the animation where it
// stopped, as the cut before the build does: the frame table is the frames
// built, and the load completes with them.
TEST_F(LaterFrameCut, ADeferredBuildThatFailsKeepsTheFramesBuiltAndCompletes) {
  headless::HeadlessHost inner(rig.loop, 64, 64);
  RaisingHost host(inner);
  {
    ucAniGIF control(host, nullptr);
    control.DelayAnimation(1);
    GifBuilder g;
    g.Header(8, 6).Loop(0);
    for (int k = 1; k <= 3; ++k) g.Control(1, 10).Image(Sound(k));
    Internals::SetBuffer(control, g.Trailer().Bytes());
    ASSERT_EQ(control.LoadGifBuffer(), 3);
    ASSERT_EQ(control.BuiltFrames(), 1);
    // The deferred tick asks once as it stops its timer; the build's own
    // question is the second.
    host.RaiseOnQuestion(2);
    rig.loop.Advance(20);
    ASSERT_TRUE(host.Raised());
    EXPECT_EQ(control.FrameCount(), 1);
    EXPECT_EQ(control.BuiltFrames(), 1);
    EXPECT_EQ(control.ColorTableData().SlotCount(), 2);
    EXPECT_FALSE(control.Buffer().HasStorage());
    EXPECT_FALSE(Internals::FrameGif(control).HasStorage());
    EXPECT_TRUE(Internals::Spans(control).Empty());
    // One frame left: it stands, no timer runs.
    rig.loop.Advance(1000);
    EXPECT_EQ(control.CurrentFrame(), 1);
    EXPECT_EQ(rig.loop.ArmedTimerCount(), 0u);
  }
}

}  // namespace
}  // namespace anigif::decode_test
