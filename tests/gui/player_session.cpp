/*
 * Runs the real player as a child process on an X display of its own, against a demo web server,
 * and follows it through the status lines it prints. Constructing a session brings up the display
 * and the server; Start then launches the optional window manager and the player, and returns once
 * the window is found. Waiting for events and pointing at the window depend on the process and
 * window id that Start stores. The served folder is shared by the sessions of one test program.
 */
#include "tests/gui/player_session.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/eventually.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace guitest {

namespace {
constexpr const char* kStatusPrefix = "velmora-status: ";
// The end-of-clip test allows 60 seconds for a clip to finish, so this has to stay well below
// that.
constexpr int kClipSeconds = 8;

// Made once per test program and removed when it exits.
struct WebFolder {
  // As a member it exists before the constructor body uses its paths, and it is still destroyed if
  // that body throws.
  testsupport::TempFolder folder{"velmora-web"};
  WebFolder() {
    namespace fs = std::filesystem;
    // Links rather than copies: the pages served are the source tree's own files.
    fs::create_directory_symlink(std::string(VELMORA_SOURCE_DIR) + "/demo/tv", folder.Path("tv"));
    fs::create_directory_symlink(std::string(VELMORA_SOURCE_DIR) + "/tests/gui/pages",
                                 folder.Path("test"));
    const auto made =
        testsupport::RunCommand({"bash", std::string(VELMORA_SOURCE_DIR) + "/scripts/setup-clips",
                                 folder.Path("clips"), std::to_string(kClipSeconds)},
                                testsupport::EnvironmentWith({}), 120000);
    if (made.exitCode != 0) throw std::runtime_error("the test clips could not be made");
  }
};
}  // namespace

const std::string& WebRoot() {
  // If the constructor throws, the static counts as not made and the next call tries again.
  static WebFolder web;
  return web.folder.path();
}

::testing::AssertionResult CoversTheScreen(const testsupport::XvfbDisplay& display,
                                           const std::string& window) {
  const auto g = display.Geometry(window);
  if (!g) return ::testing::AssertionFailure() << "no geometry for window " << window;
  if (g->x == 0 && g->y == 0 && g->width == testsupport::XvfbDisplay::kWidth &&
      g->height == testsupport::XvfbDisplay::kHeight) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "window " << window << " at " << g->x << "," << g->y << " is " << g->width << " x "
         << g->height << ", not the screen's " << testsupport::XvfbDisplay::kWidth << " x "
         << testsupport::XvfbDisplay::kHeight << " at 0,0";
}

PlayerSession::PlayerSession(SessionOptions options) : options_(std::move(options)) {
  display_ = std::make_unique<testsupport::XvfbDisplay>();
  server_ = std::make_unique<testsupport::DemoServer>(WebRoot());
  stderrPath_ = logs_.Path("stderr");
  // Made here rather than in Start, because a test lists the home folder between the two and would
  // otherwise count tmp as a new entry.
  if (options_.privateTemporaryFolder) std::filesystem::create_directory(home_.Path("tmp"));
  // The pointer starts outside where the window will be, so no link is under it.
  display_->MouseMove(1, 1);
}

PlayerSession::~PlayerSession() {
  // Asked to end, the player closes its window and releases what it holds (a
  // sanitizer build checks for leaks then); one that does not end is killed.
  if (player_ && player_->Running()) {
    player_->Signal(SIGTERM);
    player_->Wait(15000);
  }
  // The player goes before the window manager it runs under; the display and server are members,
  // so they outlive both.
  player_.reset();
  // WebKit's helper processes are in the player's process group and went with it.
  windowManager_.reset();
}

bool PlayerSession::Start() {
  if (!server_->Alive()) {
    failure_ = "the demo server is not serving";
    return false;
  }
  auto variables = home_.Variables();
  if (options_.windowManager) {
    auto env = variables;
    env.emplace_back("DISPLAY", display_->name());
    testsupport::ChildOptions wm;
    wm.argv = {"openbox", "--sm-disable"};
    wm.environment = testsupport::EnvironmentWith(env);
    windowManager_ = std::make_unique<testsupport::ChildProcess>(wm);
    // The player is launched only after a window manager has announced itself, so its window is
    // managed from the start.
    if (!testsupport::Eventually([&] { return display_->HasWindowManager(); },
                                 std::chrono::seconds(15), std::chrono::milliseconds(50))) {
      failure_ = "the window manager did not start";
      return false;
    }
  }
  // A full channelListUrl wins over channelListPath, which is resolved against the demo server.
  variables.insert(variables.end(),
                   {{"DISPLAY", display_->name()},
                    {"GSETTINGS_BACKEND", "memory"},
                    {"NO_AT_BRIDGE", "1"},
                    {"VELMORA_TEST_STATUS", "1"},
                    {"VELMORA_AUDIO_SINK", "fakesink"},
                    {"VELMORA_CHANNEL_LIST_URL", options_.channelListUrl.empty()
                                                     ? server_->Url(options_.channelListPath)
                                                     : options_.channelListUrl},
                    {"VELMORA_CHANNEL_LIST_HOST", ""}});
  variables.insert(variables.end(), options_.environment.begin(), options_.environment.end());
  if (!options_.sessionRuntimeFolder) {
    // Runs after the test's own variables are added, so a value given there is cleared too.
    for (auto& [name, value] : variables) {
      if (name == "XDG_RUNTIME_DIR") value.clear();  // an empty value removes it
    }
  }
  if (options_.privateTemporaryFolder) variables.emplace_back("TMPDIR", home_.Path("tmp"));
  testsupport::ChildOptions run;
  run.argv = {VELMORA_PLAYER_BINARY};
  run.environment = testsupport::EnvironmentWith(variables);
  run.captureStdout = true;
  run.stderrPath = stderrPath_;
  player_ = std::make_unique<testsupport::ChildProcess>(run);
  // Each wait has its own 60 seconds, so a failing start can take up to two minutes here.
  if (!Await("shown", 60000) || !Await("document", 60000)) {
    failure_ = "the window did not show its channel list";
    return false;
  }
  if (auto w = display_->AwaitWindow("Velmora", 5000)) window_ = *w;
  if (window_.empty()) failure_ = "no window named Velmora";
  return !window_.empty();
}

std::optional<std::string> PlayerSession::Await(const std::string& event, int timeoutMs,
                                                const std::optional<std::string>& value) {
  const std::string head = kStatusPrefix + event;
  auto line = player_->WaitForLine(
      [&](const std::string& l) {
        if (l == head) return !value || value->empty();
        // The added space keeps an event from matching a longer name that begins with it. For
        // player-state the head is 28 characters, so the value starts at index 29.
        if (l.rfind(head + " ", 0) != 0) return false;
        return !value || l.substr(head.size() + 1) == *value;
      },
      timeoutMs);
  // Nothing means the wait ran out; an empty string means the event came without a value.
  if (!line) return std::nullopt;
  return line->size() > head.size() ? line->substr(head.size() + 1) : std::string();
}

testsupport::WindowGeometry PlayerSession::Geometry() const {
  auto g = display_->Geometry(window_);
  return g ? *g : testsupport::WindowGeometry{};
}

void PlayerSession::PointAt(int x, int y) const {
  // Asked anew on each call, so a moved window is followed: at 100,50, pointing at 60,66 moves the
  // pointer to 160,116.
  const auto g = Geometry();
  display_->MouseMove(g.x + x, g.y + y);
}

std::string PlayerSession::Transcript() {
  std::string out = "--- status lines:\n";
  for (const auto& line : player_->Lines()) out += line + "\n";
  std::ifstream err(stderrPath_);
  std::stringstream text;
  text << err.rdbuf();
  out += "--- standard error:\n" + text.str();
  return out;
}

}  // namespace guitest
