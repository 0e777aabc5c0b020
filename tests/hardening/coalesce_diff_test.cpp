// Random animations composed by the control on a black surface, frame by
// frame, against ImageMagick's coalesced frames flattened over black: the two
// must agree on every pixel.
//
// Generated within the semantics both share: frame 1 covers the whole screen
// (the control takes its logical size from the frames, ImageMagick from the
// header) and never has disposal 3 (restoring "the previous frame" before the
// first one is left open by the format); every colour index is inside its
// table. Every frame is painted once, as playing does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/hardening/imagemagick_coalesce.h"
#include "tests/support/control_rig.h"
#include "tests/support/gif_builder.h"

namespace hardening {
namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;

struct Animation {
  std::vector<uint8_t> gif;
  int width = 0, height = 0, frames = 0;
  std::string description;
};

Animation RandomAnimation(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Animation a;
  a.width = pick(3, 24);
  a.height = pick(3, 18);
  a.frames = pick(2, 6);
  const int globalColors = 2 << pick(0, 7);
  std::ostringstream d;
  d << a.width << "x" << a.height << " global " << globalColors;

  GifBuilder g;
  g.Header(static_cast<uint16_t>(a.width), static_cast<uint16_t>(a.height),
           testsupport::RampTable(globalColors, static_cast<uint8_t>(seed)),
           static_cast<uint8_t>(pick(0, globalColors - 1)));
  g.Loop(0);
  for (int k = 0; k < a.frames; ++k) {
    ImageSpec s;
    if (k == 0) {
      s.width = static_cast<uint16_t>(a.width);
      s.height = static_cast<uint16_t>(a.height);
    } else {
      s.width = static_cast<uint16_t>(pick(1, a.width));
      s.height = static_cast<uint16_t>(pick(1, a.height));
      s.left = static_cast<uint16_t>(pick(0, a.width - s.width));
      s.top = static_cast<uint16_t>(pick(0, a.height - s.height));
    }
    int colors = globalColors;
    if (pick(0, 2) == 0) {
      colors = 2 << pick(0, 7);
      s.localTable = testsupport::RampTable(colors, static_cast<uint8_t>(seed * 7 + k));
    }
    s.interlaced = pick(0, 3) == 0;
    s.pixels.resize(static_cast<size_t>(s.width) * s.height);
    for (uint8_t& p : s.pixels) p = static_cast<uint8_t>(pick(0, colors - 1));
    const int disposal = k == 0 ? pick(0, 2) : pick(0, 3);
    std::optional<uint8_t> transparent;
    if (pick(0, 1) == 0) transparent = static_cast<uint8_t>(pick(0, colors - 1));
    g.Control(disposal, 10, transparent);
    g.Image(s);
    d << " | " << s.width << "x" << s.height << "+" << s.left << "+" << s.top << " d" << disposal
      << (transparent ? " t" + std::to_string(*transparent) : "")
      << (s.localTable.empty() ? "" : " local " + std::to_string(colors))
      << (s.interlaced ? " i" : "");
  }
  g.Trailer();
  a.gif = g.Bytes();
  a.description = d.str();
  return a;
}

// The first pixel where two frames differ, as text; empty when they agree.
std::string FirstDifference(const std::vector<uint32_t>& ours, const std::vector<uint32_t>& ref,
                            int width) {
  for (size_t i = 0; i < ours.size() && i < ref.size(); ++i) {
    if (ours[i] != ref[i]) {
      std::ostringstream m;
      m << std::hex << "pixel (" << std::dec << i % width << ", " << i / width << std::hex
        << "): control 0x" << ours[i] << ", ImageMagick 0x" << ref[i];
      return m.str();
    }
  }
  return ours.size() == ref.size() ? "" : "sizes differ";
}

TEST(CoalesceDifferential, RandomAnimationsMatchImageMagick) {
  if (ImageMagickConvert().empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    const Animation a = RandomAnimation(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + a.description);
    const auto reference = CoalesceOverBlack(a.gif, a.width, a.height, a.frames);
    ASSERT_TRUE(reference.has_value()) << "convert gave no frames";

    testsupport::ControlRig c(a.width, a.height);
    c.control->Stretch(0);  // unscaled, the client is exactly the screen
    ASSERT_TRUE(c.Load(a.gif, 0));
    ASSERT_EQ(c.control->FrameCount(), a.frames);
    ASSERT_EQ(c.host.width(), a.width);
    ASSERT_EQ(c.host.height(), a.height);
    // Each frame is compared as its first paint left it: the step command
    // repaints, and a second paint of a frame with disposal 2 or 3 composes it
    // again over the canvas its own disposal already changed.
    c.host.Paint();
    for (int k = 0; k < a.frames; ++k) {
      if (k > 0) c.control->Action(3);
      ASSERT_EQ(c.control->CurrentFrame(), k + 1);
      const std::string diff = FirstDifference(c.Pixels(), (*reference)[k], a.width);
      if (!diff.empty() && std::getenv("VELMORA_KEEP_DIFF_GIF")) {
        std::ofstream(std::getenv("VELMORA_KEEP_DIFF_GIF"), std::ios::binary)
            .write(reinterpret_cast<const char*>(a.gif.data()), a.gif.size());
      }
      ASSERT_EQ(diff, "") << "frame " << k + 1;
    }
  }
}

}  // namespace
}  // namespace hardening
