// The player leaves nothing behind on disk but its one state file: not under
// HOME and its XDG folders, not in the temporary folder, whichever way it ends, also where the
// session gives it no XDG_RUNTIME_DIR (a login over ssh, a container). A
// runtime folder the session gives belongs to the session (it lives in memory
// and ends with it); what the web view's helpers note there is not looked at.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/gui/player_session.h"

namespace guitest {
namespace {

// What a system library may keep, and why it is no file of the program's:
// GStreamer's plugin registry is a cache of the installed plugins.
bool SystemCache(const std::string& entry) {
  static const std::regex allowed("cache(/gstreamer-1\\.0(/registry\\.[a-z0-9_]+\\.bin)?)?");
  return std::regex_match(entry, allowed);
}

// The program's one file of its own: the viewer's state, once a channel played.
bool StateFile(const std::string& entry) {
  static const std::regex kept("state(/velmora(/state)?)?");
  return std::regex_match(entry, kept);
}

bool SessionRuntimeFolder(const std::string& entry) {
  return entry == "runtime" || entry.rfind("runtime/", 0) == 0;
}

std::vector<std::string> NewEntries(const std::vector<std::string>& before,
                                    const std::vector<std::string>& after) {
  std::vector<std::string> added;
  for (std::string e : after) {
    if (std::binary_search(before.begin(), before.end(), e)) continue;
    if (!e.empty() && e.back() == '/') e.pop_back();
    if (!SystemCache(e) && !SessionRuntimeFolder(e) && !StateFile(e)) added.push_back(e);
  }
  return added;
}

std::string Listing(const std::vector<std::string>& entries) {
  std::string out;
  for (const auto& e : entries) out += "  " + e + "\n";
  return out.empty() ? "  (none)\n" : out;
}

enum class Ending { CloseArea, Interrupt, Terminate };

struct PlayerRun {
  const char* name;
  Ending ending;
  bool playChannel;  // the media side also gets its chance to write
  bool sessionRuntimeFolder;
};

TEST(NothingLeftBehindTest, RunsWithAndWithoutARuntimeFolderLeaveNoNewFileOrFolder) {
  const PlayerRun runs[] = {
      {"no runtime folder, close area, after playing a channel", Ending::CloseArea, true, false},
      {"no runtime folder, Ctrl+C", Ending::Interrupt, false, false},
      {"no runtime folder, asked to end", Ending::Terminate, false, false},
      {"the session's runtime folder, Ctrl+C", Ending::Interrupt, false, true},
  };
  for (const PlayerRun& run : runs) {
    SCOPED_TRACE(run.name);
    SessionOptions options;
    options.sessionRuntimeFolder = run.sessionRuntimeFolder;
    options.privateTemporaryFolder = true;
    PlayerSession s(options);
    const std::vector<std::string> before = s.home().Entries();

    ASSERT_TRUE(s.Start()) << s.Failure() << "\n" << s.Transcript();
    ASSERT_TRUE(s.Await("first-logo-frame", 10000)) << s.Transcript();
    // While the player runs without the session's, its own runtime folder is
    // in the temporary folder (the place this test watches is the place used);
    // with the session's, it makes none.
    const std::vector<std::string> during = s.home().Entries();
    const bool ownRuntimeFolder =
        std::any_of(during.begin(), during.end(),
                    [](const std::string& e) { return e.rfind("tmp/velmora-runtime-", 0) == 0; });
    EXPECT_EQ(ownRuntimeFolder, !run.sessionRuntimeFolder) << "entries while running:\n"
                                                           << Listing(during);

    if (run.playChannel) {
      s.PointAt(kWebView.x + 60, kWebView.y + 37 + 29 + 14);  // the second channel
      ASSERT_TRUE(s.Await("status-text", 15000)) << s.Transcript();
      s.display().Click();
      ASSERT_TRUE(s.Await("player-state", 30000, "PLAYING")) << s.Transcript();
    }
    switch (run.ending) {
      case Ending::CloseArea:
        s.PointAt(kCloseArea.x + kCloseArea.w / 2, kCloseArea.y + kCloseArea.h / 2);
        s.display().Click();
        break;
      case Ending::Interrupt:
        s.player().Signal(SIGINT);  // as Ctrl+C: the terminal's whole group
        break;
      case Ending::Terminate:
        s.player().Signal(SIGTERM);
        break;
    }
    const auto code = s.player().Wait(15000);
    ASSERT_TRUE(code) << "still running\n" << s.Transcript();
    EXPECT_EQ(*code, 0) << s.Transcript();
    ASSERT_TRUE(s.player().WaitForGroupToEnd(15000)) << "helper processes still run";

    const std::vector<std::string> added = NewEntries(before, s.home().Entries());
    EXPECT_TRUE(added.empty()) << "left behind:\n" << Listing(added);
  }
}

}  // namespace
}  // namespace guitest
