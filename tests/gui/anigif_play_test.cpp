// `anigif play` under Xvfb: the GTK host on the real loop, driven by keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/gif_builder.h"
#include "tests/support/run_command.h"
#include "tests/support/xvfb_display.h"

namespace guitest {
namespace {

const std::string kTool = std::string(VELMORA_BINARY_DIR) + "/tools/anigif/anigif";
const std::regex kFrameLine(
    R"(\{"event":"FrameChanged","frameIndex":(\d+),"viaTimer":(true|false).*)");

class AnigifPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/velmora-play-XXXXXX.gif";
    const int fd = mkstemps(name, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    gif_ = name;
    const std::vector<uint8_t> bytes = testsupport::PlayerLogoGif();
    std::ofstream(gif_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void TearDown() override { std::remove(gif_.c_str()); }

  std::unique_ptr<testsupport::ChildProcess> Play(const std::vector<std::string>& env) {
    testsupport::ChildOptions o;
    o.argv = {kTool, "play", gif_};
    o.environment = env;
    o.captureStdout = true;
    return std::make_unique<testsupport::ChildProcess>(o);
  }
  // Without a window manager nobody gives the window the keyboard: the test does.
  void Key(const std::string& window, const char* key) {
    testsupport::RunCommand({"xdotool", "windowfocus", "--sync", window}, display_.Environment());
    testsupport::RunCommand({"xdotool", "key", key}, display_.Environment());
  }
  // The next FrameChanged line: (frame index, via timer).
  std::optional<std::pair<int, bool>> NextFrame(testsupport::ChildProcess& p, int timeoutMs) {
    auto line = p.WaitForLine([](const std::string& l) { return std::regex_match(l, kFrameLine); },
                              timeoutMs);
    if (!line) return std::nullopt;
    std::smatch m;
    std::regex_match(*line, m, kFrameLine);
    return std::make_pair(std::stoi(m[1]), m[2] == "true");
  }

  testsupport::XvfbDisplay display_;
  std::string gif_;
};

TEST_F(AnigifPlayTest, PlaysPausesStepsAndQuitsOnKeys) {
  auto play = Play(display_.Environment());
  // Playing: frames advance on the timer.
  auto first = NextFrame(*play, 15000);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->second);
  std::optional<std::string> window;
  for (int i = 0; i < 50 && !window; ++i) {
    window = display_.FindWindow("anigif play: " + gif_);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(window);

  Key(*window, "space");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const size_t paused = play->Lines().size();
  // Paused: nothing in more than the longest frame delay (500 ms).
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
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

TEST_F(AnigifPlayTest, RefusesWhatItCannotPlay) {
  EXPECT_EQ(testsupport::RunCommand({kTool, "play", "/nonexistent/x.gif"}, display_.Environment())
                .exitCode,
            1);
  EXPECT_EQ(testsupport::RunCommand({kTool, "play"}, display_.Environment()).exitCode, 2);
  // No display to open.
  EXPECT_EQ(testsupport::RunCommand(
                {kTool, "play", gif_},
                testsupport::EnvironmentWith({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}))
                .exitCode,
            1);
}

}  // namespace
}  // namespace guitest
