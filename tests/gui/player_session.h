#pragma once
// One run of the player for a window test: a fresh home, an X server of its
// own, the demo server on 127.0.0.1 serving the channel list and test clips,
// optionally a window manager, and the player itself reporting its status
// lines (VELMORA_TEST_STATUS) with a silent audio sink.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/demo_server.h"
#include "tests/support/eventually.h"
#include "tests/support/scratch_home.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_display.h"

namespace guitest {

// What the window tests wait with: Eventually and Holds poll the X server
// (through its tools) or screenshots at these intervals.
using testsupport::Eventually;
using testsupport::Holds;
using testsupport::Screenshot;
using testsupport::WindowGeometry;
inline constexpr std::chrono::milliseconds kXPoll = testsupport::XvfbDisplay::kToolPoll;
inline constexpr std::chrono::milliseconds kCapturePoll = testsupport::XvfbDisplay::kCapturePoll;

// The window's layout in pixels, as stored.
inline constexpr int kWindowWidth = 811;
inline constexpr int kWindowHeight = 576;
struct Rect {
  int x, y, w, h;
};
inline constexpr Rect kAniGif{8, 48, 578, 448};
inline constexpr Rect kWebView{608, 44, 197, 527};
inline constexpr Rect kMinimiseArea{720, 0, 33, 20};
inline constexpr Rect kCloseArea{760, 0, 33, 20};
// The media player's first control bar button (Play, or Pause while playing).
struct Point {
  int x, y;
};
inline constexpr Point kPlayButton{25, 553};

// The folder the demo server serves: the demo channel list, test clips made
// once per test program, and the test pages.
const std::string& WebRoot();

// The window lies over the whole screen, as a full-screen window does.
::testing::AssertionResult CoversTheScreen(const testsupport::XvfbDisplay& display,
                                           const std::string& window);

struct SessionOptions {
  bool windowManager = false;
  std::string channelListPath = "/tv/tree.asp";
  // When set, the channel-list address itself instead of a path on the demo server.
  std::string channelListUrl;
  // More environment for the player.
  std::vector<std::pair<std::string, std::string>> environment;
  // false: no XDG_RUNTIME_DIR at all, as in a login over ssh or a container.
  bool sessionRuntimeFolder = true;
  // true: the player's TMPDIR is the folder "tmp" of its fresh home, so what
  // it leaves in the temporary folder shows among the home's entries.
  bool privateTemporaryFolder = false;
};

class PlayerSession {
 public:
  explicit PlayerSession(SessionOptions options = {});
  ~PlayerSession();

  testsupport::ScratchHome& home() { return home_; }
  testsupport::XvfbDisplay& display() { return *display_; }
  testsupport::DemoServer& server() { return *server_; }
  testsupport::ChildProcess& player() { return *player_; }

  // Starts the player and waits until its window shows and the channel list
  // has loaded; false (with the reason in Failure()) otherwise.
  bool Start();
  // Waits for the status line "EVENT VALUE" (any value when value is empty)
  // and returns its value.
  std::optional<std::string> Await(const std::string& event, int timeoutMs = 30000,
                                   const std::optional<std::string>& value = std::nullopt);
  std::string window() const { return window_; }
  testsupport::WindowGeometry Geometry() const;
  // Moves the pointer to a point of the window.
  void PointAt(int x, int y) const;
  // Everything the player printed so far, for failure messages.
  std::string Transcript();
  const std::string& Failure() const { return failure_; }

 private:
  SessionOptions options_;
  testsupport::ScratchHome home_;
  testsupport::TempFolder logs_{"velmora-player-log"};  // beside the home, not in it
  std::unique_ptr<testsupport::XvfbDisplay> display_;
  std::unique_ptr<testsupport::DemoServer> server_;
  std::unique_ptr<testsupport::ChildProcess> windowManager_;
  std::unique_ptr<testsupport::ChildProcess> player_;
  std::string stderrPath_;
  std::string window_;
  std::string failure_;
};

}  // namespace guitest
