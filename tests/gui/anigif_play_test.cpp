// `anigif play` under Xvfb: the GTK host on the real loop, driven by keys; the
// window program anigif-play started by the tool.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>

#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/gif_builder.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_display.h"

namespace guitest {
namespace {

using namespace std::chrono_literals;
using testsupport::Eventually;
using testsupport::Holds;

constexpr auto kXPoll = testsupport::XvfbDisplay::kToolPoll;

const std::string kTool = std::string(VELMORA_BINARY_DIR) + "/tools/anigif/anigif";
const std::regex kFrameLine(
    R"(\{"event":"FrameChanged","frameIndex":(\d+),"viaTimer":(true|false).*)");

// The window's title: the file, then the frame number and count.
std::string TitlePattern(const std::string& file, const std::string& count = "[0-9]+") {
  return "anigif play: " + file + " \\(frame [0-9]+ of " + count + "\\)";
}

class AnigifPlayTest : public ::testing::Test {
 protected:
  void SetUp() override { gif_ = WriteGif(testsupport::PlayerLogoGif()); }

  std::string WriteGif(const std::vector<uint8_t>& bytes) {
    const std::string name = folder_.Path("animation-" + std::to_string(++written_) + ".gif");
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return name;
  }

  std::unique_ptr<testsupport::ChildProcess> Play(const std::vector<std::string>& env,
                                                  std::vector<std::string> args = {}) {
    if (args.empty()) args = {gif_};
    testsupport::ChildOptions o;
    o.argv = {kTool, "play"};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.environment = env;
    o.captureStdout = true;
    return std::make_unique<testsupport::ChildProcess>(o);
  }
  // Without a window manager nobody gives the window the keyboard: the test does.
  void Key(const std::string& window, const char* key) { display_.Key(window, key); }
  // The next FrameChanged line: (frame index, via timer).
  std::optional<std::pair<int, bool>> NextFrame(testsupport::ChildProcess& p, int timeoutMs) {
    auto line = p.WaitForLine([](const std::string& l) { return std::regex_match(l, kFrameLine); },
                              timeoutMs);
    if (!line) return std::nullopt;
    std::smatch m;
    std::regex_match(*line, m, kFrameLine);
    return std::make_pair(std::stoi(m[1]), m[2] == "true");
  }
  // Waits until the frames stop: no line comes for longer than the longest
  // frame delay (500 ms), which a playing animation never leaves.
  bool FramesStop(testsupport::ChildProcess& p) {
    return Eventually([&] {
      const size_t lines = p.Lines().size();
      return Holds([&] { return p.Lines().size() == lines; }, 600ms);
    });
  }
  std::string Title(const std::string& window) const {
    return display_.Tool({"xdotool", "getwindowname", window});
  }

  std::optional<std::string> WaitForWindow(const std::string& pattern) {
    return display_.AwaitWindow(pattern, 10000);
  }

  testsupport::XvfbDisplay display_;
  testsupport::TempFolder folder_{"velmora-play"};
  int written_ = 0;
  std::string gif_;
};

TEST_F(AnigifPlayTest, PlaysPausesStepsAndQuitsOnKeys) {
  auto play = Play(display_.Environment());
  // Playing: frames advance on the timer.
  auto first = NextFrame(*play, 15000);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->second);
  std::optional<std::string> window = WaitForWindow(TitlePattern(gif_));
  ASSERT_TRUE(window);

  Key(*window, "space");
  ASSERT_TRUE(FramesStop(*play)) << "space pauses";
  const size_t paused = play->Lines().size();
  // Paused: nothing in more than the longest frame delay (500 ms).
  EXPECT_TRUE(Holds([&] { return play->Lines().size() == paused; }, 1200ms));
  EXPECT_EQ(play->Lines().size(), paused);

  // Right steps one frame and stays paused.
  int last = 0;
  for (const auto& l : play->Lines()) {
    std::smatch m;
    if (std::regex_match(l, m, kFrameLine)) last = std::stoi(m[1]);
  }
  while (NextFrame(*play, 0)) {
  }
  Key(*window, "Right");
  auto stepped = NextFrame(*play, 5000);
  ASSERT_TRUE(stepped);
  EXPECT_FALSE(stepped->second) << "a step is no timer tick";
  EXPECT_GE(stepped->first, 1);
  EXPECT_NE(stepped->first, last);
  EXPECT_FALSE(NextFrame(*play, 1200)) << "still paused";

  Key(*window, "Escape");
  EXPECT_EQ(play->Wait(5000), 0);
}

// A small animation gets a window at a whole zoom (the smallest that makes
// the shorter side 256 pixels, or the one asked for), and the title follows
// the frames.
TEST_F(AnigifPlayTest, ZoomsSmallAnimationsAndTitlesTheFrame) {
  testsupport::GifBuilder b;
  b.Header(20, 12, testsupport::RampTable(4));
  for (int i = 0; i < 3; ++i) {
    b.Control(1, 10);
    b.SolidImage(0, 0, 20, 12, static_cast<uint8_t>(i + 1));
  }
  const std::string small = WriteGif(b.Trailer().Bytes());
  struct Case {
    std::vector<std::string> args;
    int width, height;
  };
  const Case cases[] = {
      {{small}, 20 * 22, 12 * 22},  // 12 x 22 = 264 is the first at least 256
      {{"--zoom", "3", small}, 60, 36},
      {{"--zoom=1", small}, 20, 12},
  };
  for (const Case& c : cases) {
    auto play = Play(display_.Environment(), c.args);
    ASSERT_TRUE(NextFrame(*play, 15000));
    std::optional<std::string> window = WaitForWindow(TitlePattern(small, "3"));
    ASSERT_TRUE(window) << c.args[0];
    std::optional<testsupport::WindowGeometry> g;
    Eventually(
        [&] {
          g = display_.Geometry(*window);
          return g && g->width == c.width && g->height == c.height;
        },
        10s, kXPoll);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, c.width) << c.args[0];
    EXPECT_EQ(g->height, c.height) << c.args[0];

    // Paused, the title names the last frame reported.
    Key(*window, "space");
    ASSERT_TRUE(FramesStop(*play)) << "space pauses";
    int last = 0;
    for (const auto& l : play->Lines()) {
      std::smatch m;
      if (std::regex_match(l, m, kFrameLine)) last = std::stoi(m[1]);
    }
    ASSERT_GE(last, 1);
    const std::string pausedTitle =
        "anigif play: " + small + " (frame " + std::to_string(last) + " of 3)\n";
    Eventually([&] { return Title(*window) == pausedTitle; }, 10s, kXPoll);
    EXPECT_EQ(Title(*window), pausedTitle);
    // A step moves the title on.
    while (NextFrame(*play, 0)) {
    }
    Key(*window, "Right");
    auto stepped = NextFrame(*play, 5000);
    ASSERT_TRUE(stepped);
    std::string title;
    Eventually(
        [&] {
          title = Title(*window);
          return title.find("(frame " + std::to_string(stepped->first) + " of 3)") !=
                 std::string::npos;
        },
        10s, kXPoll);
    EXPECT_EQ(title,
              "anigif play: " + small + " (frame " + std::to_string(stepped->first) + " of 3)\n");
    Key(*window, "Escape");
    EXPECT_EQ(play->Wait(5000), 0);
  }
}

// A frame that restores the background when it ends still shows, while it
// stands, what the earlier frames drew under its transparent pixels; the window
// shows it however often it is painted.
TEST_F(AnigifPlayTest, AFrameThatRestoresTheBackgroundShowsWhatLiesUnderIt) {
  const std::vector<testsupport::Rgb> table = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  testsupport::GifBuilder b;
  b.Header(20, 12, table);
  b.Control(1, 10).SolidImage(0, 0, 20, 12, 1);  // red
  testsupport::ImageSpec patch;
  patch.width = 20;
  patch.height = 12;
  patch.pixels.assign(20 * 12, 0);  // transparent but for a blue left half
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 10; ++x) patch.pixels[static_cast<size_t>(y * 20 + x)] = 2;
  }
  b.Control(2, 10, uint8_t{0}).Image(patch);
  const std::string file = WriteGif(b.Trailer().Bytes());

  auto play = Play(display_.Environment(), {"--zoom", "8", file});
  ASSERT_TRUE(NextFrame(*play, 15000));
  std::optional<std::string> window = WaitForWindow(TitlePattern(file, "2"));
  ASSERT_TRUE(window);
  Key(*window, "space");  // pause, then step until frame 2 stands
  int shown = 0;
  for (int i = 0; i < 4 && shown != 2; ++i) {
    while (NextFrame(*play, 0)) {
    }
    Key(*window, "Right");
    const auto frame = NextFrame(*play, 5000);
    shown = frame ? frame->first : 0;
  }
  ASSERT_EQ(shown, 2);
  std::optional<testsupport::WindowGeometry> g = display_.Geometry(*window);
  ASSERT_TRUE(g);
  uint32_t left = 0, right = 0;
  display_.CaptureUntil([&](const testsupport::Screenshot& shot) {
    left = shot.At(g->x + g->width / 4, g->y + g->height / 2);
    right = shot.At(g->x + 3 * g->width / 4, g->y + g->height / 2);
    return left == 0x0000FF && right == 0xFF0000;
  });
  EXPECT_EQ(left, 0x0000FFu);   // the frame's own pixels
  EXPECT_EQ(right, 0xFF0000u);  // frame 1 under its transparent ones
  Key(*window, "Escape");
  EXPECT_EQ(play->Wait(5000), 0);
}

TEST_F(AnigifPlayTest, RefusesWhatItCannotPlay) {
  EXPECT_EQ(testsupport::RunCommand({kTool, "play", "/nonexistent/x.gif"}, display_.Environment())
                .exitCode,
            1);
  EXPECT_EQ(testsupport::RunCommand({kTool, "play"}, display_.Environment()).exitCode, 2);
  for (const char* zoom : {"0", "65", "x", "-2", "3.5"}) {
    EXPECT_EQ(testsupport::RunCommand({kTool, "play", "--zoom", zoom, gif_}, display_.Environment())
                  .exitCode,
              2)
        << zoom;
  }
  // No display to open.
  EXPECT_EQ(testsupport::RunCommand(
                {kTool, "play", gif_},
                testsupport::EnvironmentWith({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}))
                .exitCode,
            1);
}

}  // namespace
}  // namespace guitest
