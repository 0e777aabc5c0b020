// Frames decoded on several threads at once leave the strip, the frame table
// and the build's outcome exactly as one thread does, for intact, damaged,
// cut-off, empty, interlaced and large animations, built at once or deferred.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "anigif/decode/decode_threads.h"
#include "decode_fixture.h"
#include "tests/support/forwarding_host.h"
#include "tests/support/gif_builder.h"

namespace anigif::decode_test {
namespace {

using testsupport::GcePacked;
using testsupport::GifBuilder;
using testsupport::ImageSpec;

std::vector<uint8_t> Pattern(int w, int h, int k) {
  std::vector<uint8_t> p(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[size_t(y) * w + x] = static_cast<uint8_t>((x * 5 + y * 3 + k) % 64);
  return p;
}

ImageSpec Image(uint16_t left, uint16_t top, uint16_t w, uint16_t h, int k) {
  ImageSpec s;
  s.left = left;
  s.top = top;
  s.width = w;
  s.height = h;
  s.pixels = Pattern(w, h, k);
  return s;
}

// Frames of many sizes: local tables, transparency, interlacing and an
// empty frame among them.
GifBuilder Mixed() {
  GifBuilder g;
  g.Header(300, 200, testsupport::RampTable(64)).Loop(0);
  int k = 1;
  for (const auto& [w, h] : {std::pair{300, 200},
                             {40, 30},
                             {1, 1},
                             {120, 90},
                             {0, 5},
                             {64, 48},
                             {300, 7},
                             {13, 170},
                             {200, 150},
                             {2, 2}}) {
    ImageSpec s = Image(0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h), k);
    s.interlaced = k % 3 == 0;
    if (k % 4 == 2) s.localTable = testsupport::RampTable(32, static_cast<uint8_t>(k));
    g.Gce(GcePacked(1 + k % 3, k % 2 == 0), 10, 7).Image(s);
    ++k;
  }
  return g.Trailer();
}

// Frame 4 of 8 whose LZW data ends part way through it.
std::vector<uint8_t> BrokenInTheMiddle() {
  GifBuilder g;
  g.Header(160, 120, testsupport::RampTable(64));
  for (int k = 1; k <= 8; ++k) {
    ImageSpec s = Image(0, 0, 160, 120, k);
    if (k == 4) {
      s.minCodeSize = 6;
      const std::vector<uint8_t> part(s.pixels.begin(), s.pixels.begin() + 160 * 45 + 17);
      s.rawData = testsupport::LzwEncode(part, 6);
    }
    g.Gce(GcePacked(1, false), 10).Image(s);
  }
  return g.Trailer().Bytes();
}

struct Outcome {
  int32_t loaded = 0;
  int32_t built = 0;
  std::vector<GifFrame> frames;
  std::vector<uint8_t> strip;
  bool operator==(const Outcome&) const = default;
};

class ParallelBuild : public ControlFixture {
 protected:
  void TearDown() override { SetParallelDecodeFromPixels(saved_); }

  Outcome Build(const std::vector<uint8_t>& gif, int32_t delayAnimation, bool threads) {
    SetParallelDecodeFromPixels(threads ? 0 : std::numeric_limits<int64_t>::max());
    Outcome o;
    o.loaded = Load(gif, delayAnimation);
    rig.loop.Advance(100);  // a deferred build's timer
    o.built = c().BuiltFrames();
    for (int32_t k = 1; k <= c().FrameCount(); ++k) o.frames.push_back(c().FrameTable()(k));
    if (c().Strip().Bitmap != nullptr) {
      const gdi::DibView v = StripView();
      o.strip.assign(v.bits, v.bits + v.stride * static_cast<size_t>(v.height));
    }
    return o;
  }

 private:
  int64_t saved_ = ParallelDecodeFromPixels();
};

TEST_F(ParallelBuild, LeavesWhatOneThreadLeaves) {
  const GifBuilder mixed = Mixed();
  const size_t lastData = mixed.ImageStarts().back() + 12;
  const struct {
    const char* name;
    std::vector<uint8_t> gif;
  } cases[] = {
      {"mixed sizes", mixed.Bytes()},
      {"the last frame cut off", mixed.Truncated(lastData + 3)},
      {"a frame whose data ends part way", BrokenInTheMiddle()},
      {"the player's logo", testsupport::PlayerLogoGif()},
      {"a stream given back as the build goes", testsupport::LargeAnimationGif()},
  };
  for (const auto& c : cases) {
    for (const int32_t delay : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << ", DelayAnimation " << delay);
      const Outcome one = Build(c.gif, delay, false);
      const Outcome many = Build(c.gif, delay, true);
      ASSERT_GT(one.loaded, 0);
      EXPECT_EQ(one.built, static_cast<int32_t>(one.frames.size()));
      EXPECT_EQ(many.loaded, one.loaded);
      EXPECT_EQ(many.built, one.built);
      EXPECT_EQ(many.frames, one.frames);
      EXPECT_TRUE(many.strip == one.strip) << "the strips differ";
    }
  }
}

// A headless host whose width is beyond the control's 32-bit sizes: the load
// fails as soon as frame 1 is built, when the control asks for its size.
class TooWideHost final : public testsupport::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  float ScaleWidth() const override { return 3e9f; }
};

// Frames 2 and up decode beside frame 1, on helper threads; a failure once
// frame 1 is built still fails the load and leaves nothing behind.
TEST_F(ParallelBuild, AFailureOnceFrameOneIsBuiltFailsTheLoadAndLeavesNothing) {
  const std::vector<uint8_t> gif = Mixed().Bytes();
  headless::HeadlessHost inner(rig.loop, 64, 64);
  TooWideHost tooWide(inner);
  const gdi::LiveCounts before = gdi::GetLiveCounts();
  {
    ucAniGIF control(tooWide, nullptr);
    control.DelayAnimation(0);
    for (const bool threads : {false, true}) {
      SCOPED_TRACE(threads ? "on threads" : "on one thread");
      SetParallelDecodeFromPixels(threads ? 0 : std::numeric_limits<int64_t>::max());
      Internals::SetBuffer(control, gif);
      EXPECT_EQ(control.LoadGifBuffer(), 0);
      EXPECT_EQ(control.FrameCount(), 0);
      EXPECT_EQ(control.BuiltFrames(), 0);
      EXPECT_EQ(control.Strip().Bitmap, nullptr);
    }
  }
  const gdi::LiveCounts after = gdi::GetLiveCounts();
  EXPECT_EQ(after.dcs, before.dcs);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
}

}  // namespace
}  // namespace anigif::decode_test
