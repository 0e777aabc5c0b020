// Damaged and hostile streams through the whole load and paint path: every
// prefix of real files, single-byte flips at seeded positions, and headers that
// announce more pixels than any budget allows. A load either fails cleanly
// (false, nothing loaded) or yields frames the stream can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/hardening/peak_memory.h"
#include "tests/hardening/sample_gifs.h"
#include "tests/support/control_rig.h"
#include "tests/support/gif_builder.h"
#include "tests/support/gif_suite.h"

namespace hardening {
namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;

const std::vector<std::string> kSuiteFiles = {"animation",
                                              "animation-multi-image",
                                              "dispose-restore-previous",
                                              "dispose-restore-background",
                                              "interlace",
                                              "local-color-table",
                                              "transparent",
                                              "no-global-color-table",
                                              "depth6",
                                              "xmp-data",
                                              "plain-text",
                                              "gif87a-animation"};

std::vector<SampleGif> AllSamples() {
  std::vector<SampleGif> all = GeneratedSamples();
  for (SampleGif& s : SuiteSamples(kSuiteFiles, nullptr)) all.push_back(std::move(s));
  return all;
}

// Paints the current frame, then steps through up to maxSteps more frames,
// painting each.
void PaintFrames(testsupport::ControlRig& c, int32_t maxSteps) {
  c.host.Paint();
  const int32_t steps = std::min(c.control->FrameCount(), maxSteps);
  for (int32_t k = 0; k < steps; ++k) {
    c.control->Action(3);
    c.host.Paint();
  }
}

// Loads the bytes, paints what was built and checks that the outcome is clean.
// Returns the frame count (0 for a refused load).
int32_t LoadAndPaint(const std::vector<uint8_t>& bytes, int32_t paintSteps) {
  testsupport::ControlRig c(48, 32);
  const bool loaded = c.Load(bytes, 0);
  if (!loaded) {
    EXPECT_EQ(c.control->FrameCount(), 0);
    EXPECT_EQ(c.control->CurrentFrame(), 0);
    c.host.Paint();
    return 0;
  }
  EXPECT_GE(c.control->FrameCount(), 1);
  EXPECT_EQ(c.control->BuiltFrames(), c.control->FrameCount());
  PaintFrames(c, paintSteps);
  return c.control->FrameCount();
}

// The generated samples are whole, well-formed animations: every image is a
// frame and every frame builds. With VELMORA_WRITE_FUZZ_SEEDS=<dir> they are
// also written there as seeds for the GIF fuzz targets.
TEST(HostileInput, GeneratedSamplesLoadWhole) {
  const std::vector<int32_t> expectedFrames = {4, 4, 3, 24};
  const std::vector<SampleGif> samples = GeneratedSamples();
  ASSERT_EQ(samples.size(), expectedFrames.size());
  const char* seedDir = std::getenv("VELMORA_WRITE_FUZZ_SEEDS");
  for (size_t k = 0; k < samples.size(); ++k) {
    testsupport::ControlRig c(48, 32);
    ASSERT_TRUE(c.Load(samples[k].bytes, 0)) << samples[k].name;
    EXPECT_EQ(c.control->FrameCount(), expectedFrames[k]) << samples[k].name;
    EXPECT_EQ(c.control->BuiltFrames(), expectedFrames[k]) << samples[k].name;
    if (seedDir != nullptr && *seedDir != '\0') {
      std::ofstream out(std::string(seedDir) + "/" + samples[k].name + ".gif", std::ios::binary);
      out.write(reinterpret_cast<const char*>(samples[k].bytes.data()),
                static_cast<std::streamsize>(samples[k].bytes.size()));
      EXPECT_TRUE(out.good()) << "cannot write a seed into " << seedDir;
    }
  }
}

TEST(HostileInput, SuiteSamplesArePresent) {
  VELMORA_SKIP_WITHOUT_GIF_SUITE();
  std::string why;
  ASSERT_FALSE(SuiteSamples(kSuiteFiles, &why).empty()) << why;
  for (const SampleGif& s : SuiteSamples(kSuiteFiles, nullptr)) {
    testsupport::ControlRig c(48, 32);
    EXPECT_TRUE(c.Load(s.bytes, 0)) << s.name;
  }
}

// Every byte offset: a stream cut there never yields more frames than the whole.
TEST(HostileInput, EveryPrefixLoadsCleanly) {
  for (const SampleGif& s : AllSamples()) {
    SCOPED_TRACE(s.name);
    const int32_t whole = LoadAndPaint(s.bytes, 64);
    ASSERT_GE(whole, 1) << "the complete stream must load";
    int32_t lastFrames = 0;
    for (size_t n = 0; n < s.bytes.size(); ++n) {
      const std::vector<uint8_t> prefix(s.bytes.begin(), s.bytes.begin() + static_cast<long>(n));
      const int32_t frames = LoadAndPaint(prefix, 2);
      ASSERT_LE(frames, whole) << "prefix of " << n << " bytes";
      if (frames > 0) lastFrames = frames;
      if (::testing::Test::HasFailure()) FAIL() << "prefix of " << n << " bytes";
    }
    EXPECT_GE(whole, lastFrames);
  }
}

// Single flipped bytes at seeded-random positions (header and data alike).
TEST(HostileInput, SingleByteFlipsLoadCleanly) {
  std::mt19937 rng(20261218);
  for (const SampleGif& s : AllSamples()) {
    SCOPED_TRACE(s.name);
    std::uniform_int_distribution<size_t> pos(0, s.bytes.size() - 1);
    std::uniform_int_distribution<int> mask(1, 255);
    for (int k = 0; k < 150; ++k) {
      std::vector<uint8_t> bytes = s.bytes;
      const size_t at = pos(rng);
      const int x = mask(rng);
      bytes[at] = static_cast<uint8_t>(bytes[at] ^ x);
      const int32_t frames = LoadAndPaint(bytes, 6);
      // An image takes at least its 10-byte descriptor.
      ASSERT_LE(frames, static_cast<int32_t>(bytes.size() / 10 + 1)) << "byte " << at << " ^ " << x;
      if (::testing::Test::HasFailure()) FAIL() << "byte " << at << " ^ " << x;
    }
  }
}

// ---- Announced sizes past every budget ----

// A screen and one image of 65535 x 65535 with a few bytes of data.
std::vector<uint8_t> HugeImageGif() {
  GifBuilder g;
  g.Header(65535, 65535, testsupport::GrayTable(4));
  g.Image(testsupport::StubImage(0, 0, 65535, 65535)).Trailer();
  return g.Bytes();
}

// More images of width 65535 than fit in 32 bits when their widths are summed
// (65537 x 65535 = 2^32 - 1 + 65536), each with a stub of data.
std::vector<uint8_t> WideFramesGif(int frames) {
  GifBuilder g;
  g.Header(65535, 1, testsupport::GrayTable(2));
  const ImageSpec s = testsupport::StubImage(0, 0, 65535, 1);
  for (int k = 0; k < frames; ++k) g.Image(s);
  g.Trailer();
  return g.Bytes();
}

// One 1 x 1 patch at the far corner of a 65535 x 65535 screen, disposed to the
// kept, then a second patch: the logical size follows the first patch's far
// edge, and keeping one frame under the next would need a composing canvas of
// that size (12 GiB at 24 bits), so the animation ends before the second.
std::vector<uint8_t> FarCornerPatchGif() {
  GifBuilder g;
  g.Header(65535, 65535, testsupport::GrayTable(2));
  g.Control(1, 10).SolidImage(65534, 65534, 1, 1, 1);
  g.Control(1, 10).SolidImage(0, 0, 1, 1, 0);
  g.Trailer();
  return g.Bytes();
}

// The most the test lets one of these loads raise the child's peak resident
// memory: the stream itself, the frame table of at most 32760 records and the
// parser's spans fit many times over; a pixel surface of any of the announced
// sizes does not.
constexpr int64_t kPeakRiseBoundKb = 64 * 1024;

struct HugeCase {
  const char* name;
  std::vector<uint8_t> (*make)();
  // The frames before the first one the surfaces cannot take; 0: the first
  // one cannot be built, and the load fails.
  int32_t frames;
};

class HugeStreams : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugeStreams, KeepOnlyTheFramesThatFitWithinBoundedMemory) {
  const std::vector<uint8_t> gif = GetParam().make();
  const int32_t frames = GetParam().frames;
  const ChildOutcome out = RunMeasuredInChild([&gif, frames] {
    testsupport::ControlRig c(48, 32);
    const bool loaded = c.Load(gif, 0);
    c.host.Paint();
    if (loaded != (frames > 0)) return 1;
    const bool kept = c.control->FrameCount() == frames && c.control->BuiltFrames() == frames &&
                      c.control->CurrentFrame() == (frames > 0 ? 1 : 0);
    return kept ? 0 : 2;
  });
  ASSERT_TRUE(out.exited) << out.error;
  EXPECT_EQ(out.exitCode, 0) << "1: the load succeeded or failed against the case, 2: it kept "
                                "other frames than those that fit";
  EXPECT_GE(out.peakRiseKb, 0);
  RecordProperty("peak_rise_kb", std::to_string(out.peakRiseKb));
#ifndef VELMORA_ASAN_ALLOCATOR
  // The address sanitizer's allocator keeps freed blocks resident (its
  // quarantine): the thousands of frames kept here leave it more than the
  // bound, which is not the control's.
  EXPECT_LT(out.peakRiseKb, kPeakRiseBoundKb)
      << "peak resident memory rose by " << out.peakRiseKb << " kB";
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Announced, HugeStreams,
    ::testing::Values(HugeCase{"image_65535_square", &HugeImageGif, 0},
                      HugeCase{"far_corner_patch", &FarCornerPatchGif, 1},
                      // As many 65535 x 1 frames as the strip's budget holds, side by side.
                      HugeCase{"widths_past_32_bits", [] { return WideFramesGif(65537); },
                               static_cast<int32_t>(gdi::kDibSectionByteBudget / 65535)}),
    [](const ::testing::TestParamInfo<HugeCase>& info) { return std::string(info.param.name); });

// The measurement itself: a child that holds a 96 MiB block touched page by
// page reports a rise at least that large, so the bound above is meaningful.
TEST(HugeStreamsMeasure, ChildPeakRiseSeesLargeAllocations) {
  const ChildOutcome out = RunMeasuredInChild([] {
    std::vector<uint8_t> block(96u << 20);
    for (size_t i = 0; i < block.size(); i += 4096) block[i] = static_cast<uint8_t>(i >> 12);
    return block[4096] == 1 ? 0 : 3;
  });
  ASSERT_TRUE(out.exited) << out.error;
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_GE(out.peakRiseKb, kPeakRiseBoundKb);
}

}  // namespace
}  // namespace hardening
