// `anigif render` run as a program over the conformance suite's animations:
// the painted frames it writes, the event lines it prints with their virtual
// times, its options and its failures.
#include <gtest/gtest.h>
#include "tests/support/gif_suite.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "render_png_reader.h"
#include "tests/support/gif_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/anigif/tool_run.h"

namespace render_tool_test {
namespace {

namespace fs = std::filesystem;

std::string Suite() {
  return testsupport::GifSuiteFolder();
}

using tool_test::ToolPath;
using tool_test::ToolRun;

// One printed line in comparable form. A LoopsEnded line leaves frameIndex and viaTimer at their
// defaults, so the defaulted comparison works for both kinds.
struct EventLine {
  bool loopsEnded = false;
  int frameIndex = 0;
  bool viaTimer = false;
  long long time = 0;
  bool operator==(const EventLine&) const = default;
};

// The timer is the default cause because nearly all expected changes are ticks; only the
// single-image test passes false.
EventLine Changed(int index, long long time, bool viaTimer = true) {
  return {false, index, viaTimer, time};
}
EventLine Ended(long long time) {
  return {true, 0, false, time};
}

// gtest finds this by argument-dependent lookup and uses it to show readable events when two lists
// differ.
void PrintTo(const EventLine& e, std::ostream* os) {
  if (e.loopsEnded) {
    *os << "LoopsEnded@" << e.time;
  } else {
    *os << "FrameChanged(" << e.frameIndex << "," << e.viaTimer << ")@" << e.time;
  }
}

class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VELMORA_SKIP_WITHOUT_GIF_SUITE();
    ASSERT_TRUE(fs::exists(ToolPath())) << "build the anigif target first: " << ToolPath();
  }

  // Only builds the path and creates nothing, so a test can check whether the tool made the folder
  // itself.
  fs::path Out(const std::string& name = "out") const { return work_ / name; }

  // Takes the arguments by value because the subcommand is inserted in front of them.
  static ToolRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), "render");
    return tool_test::RunTool(args);
  }

  // Every line must be one of the two event forms, exactly.
  static std::vector<EventLine> Events(const ToolRun& run) {
    // regex_match must cover the whole line, so an extra key, another key order or trailing text
    // counts as an error. The patterns are static to be compiled once.
    static const std::regex changed(
        R"(^\{"event":"FrameChanged","frameIndex":(\d+),"viaTimer":(true|false),"time":(\d+)\}$)");
    static const std::regex ended(R"(^\{"event":"LoopsEnded","time":(\d+)\}$)");
    std::vector<EventLine> out;
    for (const std::string& line : run.Lines()) {
      std::smatch m;
      if (std::regex_match(line, m, changed)) {
        // The groups are index, viaTimer, time in the line, but Changed takes the time second,
        // hence m[3] before m[2].
        out.push_back(Changed(std::stoi(m[1]), std::stoll(m[3]), m[2] == "true"));
      } else if (std::regex_match(line, m, ended)) {
        out.push_back(Ended(std::stoll(m[1])));
      } else {
        // Records the failure and goes on, so one bad line still leaves the other events available
        // for comparison.
        ADD_FAILURE() << "not an event line: " << line;
      }
    }
    return out;
  }

  // frame-0001.png, frame-0002.png, ...: the count, failing on gaps or other files.
  static int FrameFiles(const fs::path& dir) {
    // Counting first makes the name check complete: if the folder holds count entries and the
    // names 1 to count all exist, nothing else can be there. With frame-0001 and frame-0003 the
    // count is 2 and the missing frame-0002 fails. The iterator throws if the folder doesn't
    // exist, so callers check the run's exit code first.
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      (void)entry;
      ++count;
    }
    for (int k = 1; k <= count; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%04d.png", k);
      EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
    return count;
  }

  // Reads frame k, counted from 1. An unreadable file fails the test but yields a default image,
  // so callers can go on without touching an empty optional.
  static PngImage Png(const fs::path& dir, int k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", k);
    std::optional<PngImage> image = ReadRgbPng((dir / name).string());
    EXPECT_TRUE(image.has_value()) << name;
    return image.value_or(PngImage{});
  }

  const testsupport::TempFolder folder_{"anigif-render"};
  // Depends on folder_, which must stay declared above it.
  const fs::path work_ = folder_.path();
};

// ---- The suite's animations ----

// The images of each stream and their delays in milliseconds. The control
// plays every image as a frame of its own; the suite's .conf merges an image
// without delay into the frames after it, so it lists fewer frames for the two
// multi-image streams and dispose-restore-previous (its first image is a
// background shown for no time).
struct SuiteAnimation {
  const char* name;
  std::vector<int> delays;
  // When true, the .conf can't be compared delay by delay, and the table test only checks that it
  // lists fewer frames.
  bool confMergesImages = false;
};

void PrintTo(const SuiteAnimation& a, std::ostream* os) {
  *os << a.name;
}

const std::vector<SuiteAnimation>& Animations() {
  static const std::vector<SuiteAnimation> all = {
      {"animation", {500, 500, 500, 500}},
      {"animation-speed", {250, 500, 1000, 2000}},
      {"animation-no-delays", {0, 0, 0, 0}},
      {"animation-zero-delays", {0, 0, 0, 0}},
      {"animation-multi-image", {500, 0, 500, 0, 500, 0, 500}, true},
      {"animation-multi-image-explicit-zero-delay", {500, 0, 500, 0, 500, 0, 500}, true},
      {"dispose-none", {500, 500, 500, 500}},
      {"dispose-keep", {500, 500, 500, 500}},
      {"dispose-restore-background", {500, 500, 500, 500}},
      {"dispose-restore-previous", {0, 500, 500, 500, 500}, true},
      {"gif87a-animation", {0, 0, 0, 0}},
  };
  return all;
}

// The delays a .conf lists (hundredths of a second, 0 when a frame names none).
std::vector<int> ConfDelaysMs(const std::string& name) {
  // A missing file gives an empty list, which then fails the comparison with the table.
  std::ifstream conf(Suite() + "/" + name + ".conf");
  std::vector<int> delays;
  int frames = 0;
  for (std::string line; std::getline(conf, line);) {
    // rfind with position 0 is a prefix test: it matches only at the start of the line.
    if (line.rfind("[frame", 0) == 0) {
      ++frames;
      // Each frame starts with delay 0, which stays unless a delay line follows before the next
      // frame.
      delays.push_back(0);
    } else if (line.rfind("delay", 0) == 0 && frames > 0) {
      // A value of 50 after the equals sign becomes 500 ms. The frames check keeps a delay line
      // ahead of the first frame from calling back() on an empty vector.
      delays.back() = std::stoi(line.substr(line.find('=') + 1)) * 10;
    }
  }
  return delays;
}

// The default MinFrameDelay raises each delay to 50 ms; the deferred build
// starts the frame timer 20 ms after the load.
std::vector<long long> TickTimes(const std::vector<int>& delays, size_t ticks) {
  // Returns the virtual time of each tick, reusing the delays from the start when ticks exceed
  // their number. For 250, 500, 1000 and three ticks: 20 + 250 = 270, then 770, then 1770. Four
  // zero delays count as 50 each and give 70, 120, 170, 220.
  std::vector<long long> times;
  long long t = 20;
  for (size_t k = 0; k < ticks; ++k) {
    t += std::max(delays[k % delays.size()], 50);
    times.push_back(t);
  }
  return times;
}

// Joins the render helpers with a table row as parameter, so each test below runs once per suite
// animation.
class SuiteAnimationTest : public RenderCommandTest,
                           public ::testing::WithParamInterface<SuiteAnimation> {
 protected:
  std::string File() const { return Suite() + "/" + GetParam().name + ".gif"; }
};

// Guards the hand-written table against the suite's own data, since the expected times of the next
// two tests are computed from it.
TEST_P(SuiteAnimationTest, TheTableAgreesWithTheConf) {
  const SuiteAnimation& p = GetParam();
  if (p.confMergesImages) {
    EXPECT_LT(ConfDelaysMs(p.name).size(), p.delays.size());
  } else {
    EXPECT_EQ(ConfDelaysMs(p.name), p.delays);
  }
}

TEST_P(SuiteAnimationTest, OnePassWritesEveryFrameOnce) {
  const SuiteAnimation& p = GetParam();
  // Neither --frames nor --loops is given, so this pins the default length of a run: one painted
  // frame per image.
  const ToolRun run = Run({File(), "--out", Out().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const size_t n = p.delays.size();
  EXPECT_EQ(FrameFiles(Out()), static_cast<int>(n));
  for (size_t k = 1; k <= n; ++k) {
    const PngImage png = Png(Out(), static_cast<int>(k));
    EXPECT_EQ(png.width, 2);
    EXPECT_EQ(png.height, 2);
  }
  std::vector<EventLine> expected;
  // The first frame is painted without a timer event, so n frames need only n - 1 ticks.
  const std::vector<long long> times = TickTimes(p.delays, n - 1);
  // Event k comes when the delay of frame k, counted from 1, has run out: times[0] already
  // includes the first frame's delay.
  for (size_t k = 1; k < n; ++k) expected.push_back(Changed(static_cast<int>(k), times[k - 1]));
  EXPECT_EQ(Events(run), expected);
}

TEST_P(SuiteAnimationTest, OneLoopEndsOnFrameOneWithLoopsEnded) {
  const SuiteAnimation& p = GetParam();
  // The frame limit of 1000 is far above what one loop paints, so the loop count is what ends the
  // run.
  const ToolRun run = Run({File(), "--out", Out().string(), "--loops", "1", "--frames", "1000"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const size_t n = p.delays.size();
  // One more than the images, because the last tick wraps round and paints the first frame again.
  EXPECT_EQ(FrameFiles(Out()), static_cast<int>(n + 1));
  std::vector<EventLine> expected;
  const std::vector<long long> times = TickTimes(p.delays, n);
  for (size_t k = 1; k <= n; ++k) expected.push_back(Changed(static_cast<int>(k), times[k - 1]));
  // LoopsEnded carries the same time as the change that completed the loop and comes after it.
  expected.push_back(Ended(times.back()));
  EXPECT_EQ(Events(run), expected);
  // The last painted frame is frame 1 again.
  EXPECT_EQ(Png(Out(), static_cast<int>(n + 1)).pixels, Png(Out(), 1).pixels);
}

// gtest allows only letters, digits and underscores in parameter names, so the hyphens of the file
// names are replaced: dispose-keep becomes dispose_keep.
INSTANTIATE_TEST_SUITE_P(Suite, SuiteAnimationTest, ::testing::ValuesIn(Animations()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// ---- What the frames show ----

// animation.gif moves one white pixel over black: (0,0), (1,0), (1,1), (0,1).
constexpr uint32_t kWhite = 0xFFFFFF;
struct Dot {
  int x, y;
};
constexpr Dot kDots[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Checks every pixel against one lit square of scale x scale. Integer division maps a surface
// pixel back to its image pixel: at scale 4, the dot (1,0) covers x 4 to 7 and y 0 to 3. All else
// must be black.
void ExpectDot(const PngImage& png, int scale, Dot dot, int frame) {
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const bool lit = x / scale == dot.x && y / scale == dot.y;
      EXPECT_EQ(png.At(x, y), lit ? kWhite : 0u) << "frame " << frame << " at " << x << "," << y;
    }
  }
}

TEST_F(RenderCommandTest, FramesShowTheImagesInOrderAndWrapAround) {
  const ToolRun run = Run({Suite() + "/animation.gif", "--out", Out().string(), "--frames", "6"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(FrameFiles(Out()), 6);
  // The modulo expresses the wrap: frames 5 and 6 must show dots 0 and 1 again.
  for (int k = 1; k <= 6; ++k) ExpectDot(Png(Out(), k), 1, kDots[(k - 1) % 4], k);
  EXPECT_EQ(Events(run).size(), 5u);
}

TEST_F(RenderCommandTest, SizeAndStretchScaleTheSurface) {
  const ToolRun run = Run({Suite() + "/animation.gif", "--out", Out().string(), "--size", "8x8",
                           "--stretch", "2", "--frames", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(FrameFiles(Out()), 2);
  for (int k = 1; k <= 2; ++k) {
    const PngImage png = Png(Out(), k);
    ASSERT_EQ(png.width, 8);
    ASSERT_EQ(png.height, 8);
    // The 2 x 2 picture stretched over 8 x 8 makes each image pixel a 4 x 4 block.
    ExpectDot(png, 4, kDots[k - 1], k);
  }
}

TEST_F(RenderCommandTest, OffsetMovesTheFrame) {
  const ToolRun run = Run({Suite() + "/animation.gif", "--out", Out().string(), "--size", "4x4",
                           "--stretch", "0", "--offset", "1,2", "--frames", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const PngImage png = Png(Out(), 1);
  ASSERT_EQ(png.width, 4);
  // With stretch 0 the picture keeps its size, so the dot of frame 1 moves from (0,0) to exactly
  // the offset.
  EXPECT_EQ(png.At(1, 2), kWhite);
  EXPECT_EQ(png.At(0, 0), 0u);
}

TEST_F(RenderCommandTest, MirrorFlipsTheFrames) {
  // Every mirror style moves the dot of frame 1 away from the top-left corner.
  for (const char* style : {"1", "2", "3"}) {
    const fs::path out = Out(std::string("mirror") + style);
    const ToolRun run = Run(
        {Suite() + "/animation.gif", "--out", out.string(), "--mirror", style, "--frames", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const PngImage png = Png(out, 1);
    EXPECT_EQ(png.At(0, 0), 0u) << style;
    // A dark corner alone would also pass if nothing were drawn. Exactly one lit pixel shows the
    // dot was moved, not lost.
    int lit = 0;
    for (uint32_t p : png.pixels) lit += p == kWhite ? 1 : 0;
    EXPECT_EQ(lit, 1) << style;
  }
}

TEST_F(RenderCommandTest, SurfaceAndBackgroundShowThroughTransparency) {
  // transparent.gif: 2 x 2, its top-left pixel transparent, top-right green.
  const std::string file = Suite() + "/transparent.gif";
  // With no --background the surface colour must show through the transparent pixel. The second
  // run adds a background, which must cover the surface there while the green pixel stays the
  // same.
  const ToolRun plain = Run({file, "--out", Out("plain").string(), "--surface", "123456"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(Png(Out("plain"), 1).At(0, 0), 0x123456u);
  EXPECT_EQ(Png(Out("plain"), 1).At(1, 0), 0x00FF00u);

  const ToolRun filled =
      Run({file, "--out", Out("filled").string(), "--surface", "123456", "--background", "ff0000"});
  ASSERT_EQ(filled.exitCode, 0) << filled.err;
  EXPECT_EQ(Png(Out("filled"), 1).At(0, 0), 0xFF0000u);
  EXPECT_EQ(Png(Out("filled"), 1).At(1, 0), 0x00FF00u);
}

// ---- Delay options ----

TEST_F(RenderCommandTest, SteppedDelayTimesEveryFrame) {
  const ToolRun run = Run({Suite() + "/animation.gif", "--out", Out().string(), "--stepped-delay",
                           "30", "--frames", "4"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The timer starts at 20 and steps by 30, giving 50, 80, 110. The file's own 500 ms delays play
  // no part, and the 50 ms minimum doesn't raise the step either, or the first tick would come at
  // 70.
  EXPECT_EQ(Events(run), (std::vector<EventLine>{Changed(1, 50), Changed(2, 80), Changed(3, 110)}));
}

TEST_F(RenderCommandTest, MinDelayRaisesShortDelays) {
  const ToolRun run =
      Run({Suite() + "/animation-speed.gif", "--out", Out().string(), "--min-delay", "600"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The delays 250 and 500 are raised to 600, while 1000 is kept: 20 + 600 = 620, 1220, 2220. The
  // fourth delay isn't waited for, as the run ends once the fourth frame is painted.
  EXPECT_EQ(Events(run),
            (std::vector<EventLine>{Changed(1, 620), Changed(2, 1220), Changed(3, 2220)}));
}

// ---- One frame ----

TEST_F(RenderCommandTest, ASingleImageWritesOneFrameAndItsLoadEvent) {
  const ToolRun run = Run({Suite() + "/loop-once.gif", "--out", Out().string(), "--frames", "5"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FrameFiles(Out()), 1);
  // A single image has no timer, so the run stops at one frame although five were allowed. Its one
  // event comes from the load, at time 0 and with viaTimer false.
  EXPECT_EQ(Events(run), (std::vector<EventLine>{Changed(1, 0, false)}));
  EXPECT_EQ(Png(Out(), 1).width, 1);
}

// ---- Frames placed beyond 32 bits ----

TEST_F(RenderCommandTest, AFramePlacedBeyond32BitsIsNotDrawnAndTheRunGoesOn) {
  // Two 1 x 1 white images at (1, 0), each disposed to the background, so
  // they are drawn straight onto the surface with the offsets scaled.
  testsupport::GifBuilder g;
  g.Header(2, 1, {{0, 0, 0}, {255, 255, 255}});
  // The first argument is the disposal method; 2 restores the background. Both images are the
  // same, so each frame of an in-range run shows white.
  for (int k = 0; k < 2; ++k) g.Control(2, 10).SolidImage(1, 0, 1, 1, 1);
  const fs::path gif = work_ / "edge.gif";
  const std::vector<uint8_t> bytes = g.Trailer().Bytes();
  std::ofstream(gif, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  // The offsets are the largest and smallest signed 32-bit values. In the first case the image's
  // own x of 1 already takes the sum past the maximum; with stretch 2 the 2-wide canvas fills 8
  // pixels, so that x grows to 4 before it is added.
  const struct {
    const char* stretch;
    const char* offset;
  } cases[] = {{"0", "2147483647,0"}, {"2", "2147483647,0"}, {"2", "0,-2147483648"}};
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stretch) + " " + c.offset);
    const auto render = [&](const char* offset) {
      // k lives outside the lambda and the case loop, so every run gets its own folder (edge1 to
      // edge6) and no frames of an earlier run are counted.
      const fs::path out = Out("edge" + std::to_string(++k));
      const ToolRun run = Run({gif.string(), "--out", out.string(), "--size", "8x8", "--stretch",
                               c.stretch, "--offset", offset, "--frames", "2"});
      return std::pair{run, out};
    };
    // The reference run: same file, size and stretch with a zero offset. It supplies the expected
    // events and proves that these settings do draw something.
    const auto [inRange, inRangeOut] = render("0,0");
    const auto [beyond, beyondOut] = render(c.offset);
    ASSERT_EQ(beyond.exitCode, 0) << beyond.err;
    EXPECT_EQ(beyond.err, "");
    // The same course of events as in range, and frames that show nothing.
    EXPECT_EQ(Events(beyond), Events(inRange));
    ASSERT_EQ(FrameFiles(beyondOut), 2);
    ASSERT_EQ(FrameFiles(inRangeOut), 2);
    for (int frame = 1; frame <= 2; ++frame) {
      const PngImage drawn = Png(inRangeOut, frame);
      // If the reference frame were blank too, the black check below would prove nothing.
      EXPECT_NE(std::count(drawn.pixels.begin(), drawn.pixels.end(), kWhite), 0);
      const PngImage png = Png(beyondOut, frame);
      // ASSERT stops at the first wrong pixel instead of reporting all 64.
      for (uint32_t p : png.pixels) ASSERT_EQ(p, 0u) << "frame " << frame;
    }
  }
}

// ---- Failures ----

struct UsageCase {
  // Also becomes part of the gtest test name, so it may hold only letters, digits and underscores.
  const char* name;
  std::vector<std::string> args;  // FILE is prepended unless the case is about it
  bool withFile;
  bool withOut;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

// Inherits the suite check in SetUp, so these cases also depend on the suite being there.
class RenderUsageTest : public RenderCommandTest,
                        public ::testing::WithParamInterface<UsageCase> {};

TEST_P(RenderUsageTest, IsRefusedWithStatusTwo) {
  const UsageCase& p = GetParam();
  std::vector<std::string> args;
  if (p.withFile) args.push_back(Suite() + "/animation.gif");
  if (p.withOut) {
    args.push_back("--out");
    args.push_back(Out().string());
  }
  // The case's own arguments go last. That matters for MissingValue: its --frames must be the
  // final word, or the next one would be taken as its value.
  args.insert(args.end(), p.args.begin(), p.args.end());
  const ToolRun run = Run(args);
  // Status 2 marks a wrong command line; the tests further down expect 1 when the command was
  // accepted but the work failed.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.Lines().empty());
  EXPECT_NE(run.err.find("usage: anigif render"), std::string::npos) << run.err;
  // The refusal must come before anything is created, so not even the output folder may exist.
  EXPECT_FALSE(fs::exists(Out()));
}

// Apart from NoFile and NoOut, each case gets a valid file and output folder, so the listed
// arguments are the only reason for refusal. SizeHuge asks for 40000, above the widest surface of
// 32767 seen in the max-width test.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderUsageTest,
    ::testing::Values(UsageCase{"NoFile", {}, false, true}, UsageCase{"NoOut", {}, true, false},
                      UsageCase{"TwoFiles", {"other.gif"}, true, true},
                      UsageCase{"Unknown", {"--speed", "2"}, true, true},
                      UsageCase{"MissingValue", {"--frames"}, true, true},
                      UsageCase{"StretchFive", {"--stretch", "5"}, true, true},
                      UsageCase{"MirrorNegative", {"--mirror", "-1"}, true, true},
                      UsageCase{"SizeZero", {"--size", "0x4"}, true, true},
                      UsageCase{"SizeNoX", {"--size", "44"}, true, true},
                      UsageCase{"SizeHuge", {"--size", "40000x4"}, true, true},
                      UsageCase{"OffsetOne", {"--offset", "3"}, true, true},
                      UsageCase{"ColorShort", {"--background", "fff"}, true, true},
                      UsageCase{"ColorNotHex", {"--surface", "gg0000"}, true, true},
                      UsageCase{"LoopsNegative", {"--loops", "-1"}, true, true},
                      UsageCase{"FramesZero", {"--frames", "0"}, true, true},
                      UsageCase{"FramesJunk", {"--frames", "3x"}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderCommandTest, AControlScaledToNothingSaysSoInsteadOfWriting) {
  // 65535 x 1 in stretch mode 1 on the widest surface: the uniform scale
  // rounds the height to 0, so the control takes an empty size.
  const ToolRun run = Run({Suite() + "/max-width.gif", "--out", Out().string()});
  // The scale is 32767 / 65535, just under 0.5, so a height of 1 becomes about 0.49999 and rounds
  // to 0.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("surface is empty"), std::string::npos) << run.err;
  // The folder itself must exist, since iterating a missing one throws; it just holds no frames.
  EXPECT_EQ(FrameFiles(Out()), 0);
  // Drawn unscaled, the widest surface the host makes takes the frame.
  const ToolRun unscaled =
      Run({Suite() + "/max-width.gif", "--out", Out("unscaled").string(), "--stretch", "0"});
  ASSERT_EQ(unscaled.exitCode, 0) << unscaled.err;
  // The frame is 65535 wide but the surface stops at 32767, so the written picture has the
  // surface's width.
  EXPECT_EQ(Png(Out("unscaled"), 1).width, 32767);
}

TEST_F(RenderCommandTest, AMissingFileFailsWithAReason) {
  const ToolRun run = Run({(work_ / "missing.gif").string(), "--out", Out().string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.Lines().empty());
  // The message has to name the file, not just report a failure.
  EXPECT_NE(run.err.find("missing.gif"), std::string::npos) << run.err;
}

TEST_F(RenderCommandTest, ANonGifFailsWithAReason) {
  const fs::path text = work_ / "text.gif";
  // The file exists and can be opened, so its content is what must be rejected, unlike the missing
  // file above. The .gif extension must not be enough.
  std::ofstream(text) << "this is not a picture";
  const ToolRun run = Run({text.string(), "--out", Out().string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("not a GIF"), std::string::npos) << run.err;
  // Either no folder or an empty one is accepted. The exists test has to come first, because
  // is_empty throws on a missing path.
  EXPECT_TRUE(!fs::exists(Out()) || fs::is_empty(Out()));
}

}  // namespace
}  // namespace render_tool_test
