/*
 * Starts a private Xvfb server as a child process and works it through command-line X tools. The
 * constructor learns the display number over a pipe, and Environment() hands it on as DISPLAY, so
 * every tool run here reaches this server. Queries go through Tool() and read the text that the
 * tool prints; the waits repeat a query through Eventually until it holds or the time is up.
 * Capture() calls RunCommand itself, because it needs the exit code and a longer limit.
 */
#include "tests/support/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tests/support/eventually.h"
#include "tests/support/run_command.h"

namespace testsupport {

uint32_t Screenshot::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
  // For a 1280 pixel wide shot, At(2, 1) reads from byte (1280 + 2) * 3 = 3846.
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + size_t(x)) * 3;
  // The top byte stays 0, so no pixel, not even white (0x00FFFFFF), equals the value returned for
  // outside.
  return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
}

XvfbDisplay::XvfbDisplay() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("Xvfb: no pipe");
  ChildOptions options;
  options.argv = {"Xvfb",      "-displayfd",
                  "3",         "-screen",
                  "0",         std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
                  "-nolisten", "tcp",
                  "-br",       "-noreset"};
  options.environment = EnvironmentWith({});
  options.passFd = fds[1];
  server_ = std::make_unique<ChildProcess>(options);
  // The parent must drop its copy of the write end: while it stays open, a server that dies early
  // gives no end of file and the loop below waits out its limit.
  close(fds[1]);
  // Xvfb writes the display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 15 s limit applies to each byte, not to the whole number. End of file and newline both
  // leave the loop, so a server that quits without writing ends in the throw below.
  while (poll(&p, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not report a display");
  name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() = default;

std::vector<std::string> XvfbDisplay::Environment() const {
  return EnvironmentWith({{"DISPLAY", name_}});
}

std::string XvfbDisplay::Tool(const std::vector<std::string>& argv) const {
  // Only the output is kept. A tool that fails without printing looks to the callers like one that
  // found nothing.
  return RunCommand(argv, Environment(), 15000).output;
}

std::optional<std::string> XvfbDisplay::FindWindow(const std::string& name) const {
  // The anchors are needed because xdotool matches any part of a name: "Player" would also find
  // "Player settings".
  std::istringstream ids(Tool({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"}));
  std::string id;
  if (ids >> id) return id;
  return std::nullopt;
}

std::optional<std::string> XvfbDisplay::AwaitWindow(const std::string& name, int timeoutMs) const {
  std::optional<std::string> window;
  // Each try overwrites window, so after a timeout it holds the last, empty answer.
  Eventually([&] { return (window = FindWindow(name)).has_value(); },
             std::chrono::milliseconds(timeoutMs), kToolPoll);
  return window;
}

bool XvfbDisplay::AwaitNoWindow(const std::string& name, int timeoutMs) const {
  return Eventually([&] { return !FindWindow(name); }, std::chrono::milliseconds(timeoutMs),
                    kToolPoll);
}

int XvfbDisplay::VisibleTopLevelCount() const {
  // Depth 0 gives the root's own id, which is left out of the count if the second search lists it
  // too.
  const std::string root = Tool({"xdotool", "search", "--maxdepth", "0", "--name", ""});
  std::istringstream ids(
      Tool({"xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ""}));
  std::istringstream rootIds(root);
  std::string rootId;
  rootIds >> rootId;
  int count = 0;
  for (std::string id; ids >> id;) {
    if (id != rootId) ++count;
  }
  return count;
}

std::optional<WindowGeometry> XvfbDisplay::Geometry(const std::string& window) const {
  std::istringstream in(Tool({"xdotool", "getwindowgeometry", "--shell", window}));
  WindowGeometry g;
  int seen = 0;
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    // For "WIDTH=640", eq is 5 and the number is read from index 6.
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value, ++seen;
    if (key == "Y") g.y = value, ++seen;
    if (key == "WIDTH") g.width = value, ++seen;
    if (key == "HEIGHT") g.height = value, ++seen;
  }
  // A window that is gone prints none of the four keys; reporting nothing keeps it apart from a
  // real window at 0, 0.
  if (seen != 4) return std::nullopt;
  return g;
}

std::string XvfbDisplay::WmState(const std::string& window) const {
  const std::string out = Tool({"xprop", "-id", window, "WM_STATE"});
  const auto at = out.find("window state: ");
  if (at == std::string::npos) return {};
  const auto end = out.find_first_of("\r\n", at);
  // 14 is the length of "window state: ". With that text at 0 and "Normal" after it, end is 20 and
  // 20 - 0 - 14 = 6 characters are taken.
  return out.substr(at + 14, end == std::string::npos ? std::string::npos : end - at - 14);
}

bool XvfbDisplay::HasWindowManager() const {
  return Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id #") !=
         std::string::npos;
}

void XvfbDisplay::MouseMove(int x, int y) const {
  // With --sync the tool waits for the pointer to move, so a button press that follows lands at
  // the new place.
  Tool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

void XvfbDisplay::MouseDown() const {
  Tool({"xdotool", "mousedown", "1"});
}

void XvfbDisplay::MouseUp() const {
  Tool({"xdotool", "mouseup", "1"});
}

void XvfbDisplay::Click() const {
  Tool({"xdotool", "click", "1"});
}

void XvfbDisplay::Key(const std::string& window, const std::string& key) const {
  // The key below names no window and goes to whichever has the focus, so the focus has to arrive
  // first.
  Tool({"xdotool", "windowfocus", "--sync", window});
  Tool({"xdotool", "key", key});
}

Screenshot XvfbDisplay::Capture() const {
  char path[] = "/tmp/velmora-shot-XXXXXX";
  // mkstemp creates the file to reserve a unique name; the descriptor is closed at once because
  // import writes by path.
  const int fd = mkstemp(path);
  Screenshot shot;
  if (fd < 0) return shot;
  close(fd);
  const CommandResult result =
      RunCommand({"import", "-window", "root", "-depth", "8", std::string("rgb:") + path},
                 Environment(), 30000);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  unlink(path);
  // The raw data has no header, so its length is the only check of the size: 1280 * 800 * 3 =
  // 3072000 bytes. On failure the shot stays 0 x 0 and At() answers 0xFFFFFFFF everywhere.
  if (result.exitCode != 0 || bytes.size() != size_t{kWidth} * kHeight * 3) return shot;
  shot.width = kWidth;
  shot.height = kHeight;
  shot.rgb = std::move(bytes);
  return shot;
}

Screenshot XvfbDisplay::CaptureUntil(const std::function<bool(const Screenshot&)>& done,
                                     int timeoutMs) const {
  Screenshot shot;
  // done() also gets the empty shot of a failed capture and must cope with it. The shot it judged
  // last is the one returned.
  Eventually([&] { return done(shot = Capture()); }, std::chrono::milliseconds(timeoutMs),
             kCapturePoll);
  return shot;
}

}  // namespace testsupport
