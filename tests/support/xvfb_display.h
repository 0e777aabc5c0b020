#pragma once
// A virtual X server of the test's own on a free display number (Xvfb picks
// it and reports it through -displayfd), with a black root window, no TCP
// listener, and the X tools the window tests use: pointer input through
// xdotool, window queries, and screenshots of the root window.
#include <cstdint>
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

  // Throws std::runtime_error when the server does not start.
  XvfbDisplay();
  ~XvfbDisplay();

  const std::string& name() const { return name_; }  // ":N"
  // The test's environment with DISPLAY set to this server.
  std::vector<std::string> Environment() const;

  // ---- X tools ----
  // The first visible window whose name matches exactly, if any.
  std::optional<std::string> FindWindow(const std::string& name) const;
  // Visible windows directly under the root (the root itself not counted).
  int VisibleTopLevelCount() const;
  std::optional<WindowGeometry> Geometry(const std::string& window) const;
  // The window-manager state ("Normal", "Iconic") or empty when none is set.
  std::string WmState(const std::string& window) const;
  void MouseMove(int x, int y) const;
  void MouseDown() const;
  void MouseUp() const;
  void Click() const;
  Screenshot Capture() const;
  // Runs an X tool against this server and returns its output.
  std::string Tool(const std::vector<std::string>& argv) const;

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

}  // namespace testsupport
