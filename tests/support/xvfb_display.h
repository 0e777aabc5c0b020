#pragma once
// A virtual X server of the test's own on a free display number (Xvfb picks
// it and reports it through -displayfd), with a black root window, no TCP
// listener, and the X tools the window tests use: pointer input through
// xdotool, window queries, and screenshots of the root window.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace testsupport {

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;         // 3 bytes a pixel, rows top to bottom
  uint32_t At(int x, int y) const;  // 0x00RRGGBB; 0xFFFFFFFF outside
};

class XvfbDisplay {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 800;
  // How often a wait asks the server again (each question runs an X tool),
  // and takes another screenshot (one takes a while itself).
  static constexpr std::chrono::milliseconds kToolPoll{50};
  static constexpr std::chrono::milliseconds kCapturePoll{100};

  // Throws std::runtime_error when the server does not start.
  XvfbDisplay();
  ~XvfbDisplay();

  const std::string& name() const { return name_; }  // ":N"
  // The test's environment with DISPLAY set to this server.
  std::vector<std::string> Environment() const;

  // ---- X tools ----
  // The first visible window whose name matches exactly, if any.
  std::optional<std::string> FindWindow(const std::string& name) const;
  // Waits for such a window; nothing when none shows within the time.
  std::optional<std::string> AwaitWindow(const std::string& name, int timeoutMs = 10000) const;
  // Waits until no visible window has the name; false when one still does.
  bool AwaitNoWindow(const std::string& name, int timeoutMs = 10000) const;
  // Visible windows directly under the root (the root itself not counted).
  int VisibleTopLevelCount() const;
  std::optional<WindowGeometry> Geometry(const std::string& window) const;
  // The window-manager state ("Normal", "Iconic") or empty when none is set.
  std::string WmState(const std::string& window) const;
  // A window manager runs: one has named its check window on the root window.
  bool HasWindowManager() const;
  void MouseMove(int x, int y) const;
  void MouseDown() const;
  void MouseUp() const;
  void Click() const;
  // Gives the window the keyboard (no window manager does here) and presses a
  // key, by xdotool's name for it.
  void Key(const std::string& window, const std::string& key) const;
  Screenshot Capture() const;
  // Takes screenshots until done() holds for one or the time passes; the last.
  Screenshot CaptureUntil(const std::function<bool(const Screenshot&)>& done,
                          int timeoutMs = 10000) const;
  // Runs an X tool against this server and returns its output.
  std::string Tool(const std::vector<std::string>& argv) const;

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

}  // namespace testsupport
