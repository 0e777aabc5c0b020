// The state file on disk: saved whole or not at all, read back, and any file
// that cannot be used reported once and never fatal.
#include "player/desktop/state_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/player/desktop/viewer_state_printer.h"
#include "tests/support/temp_folder.h"

namespace player {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

ViewerState Sample() {
  ViewerState state;
  ListState& list = state.TouchList("http://tv.example.net/tv/tree.asp");
  list.lastChannel = "http://tv.example.net/live/7.m3u8";
  list.favourites = {"http://tv.example.net/live/1.m3u8", "http://tv.example.net/live/7.m3u8"};
  state.SetAudioLanguage("http://tv.example.net/live/7.m3u8", "deu");
  return state;
}

// Standard error while `run` runs, as lines.
std::vector<std::string> StderrLines(const std::function<void()>& run) {
  ::testing::internal::CaptureStderr();
  run();
  std::stringstream text(::testing::internal::GetCapturedStderr());
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

class StateFileTest : public ::testing::Test {
 protected:
  testsupport::TempFolder folder_{"velmora-state"};
};

TEST_F(StateFileTest, SavesIntoAPrivateFolderAndReadsItBack) {
  StateFile file(folder_.Path("state-home/velmora/state"));
  const ViewerState state = Sample();
  bool saved = false;
  EXPECT_TRUE(StderrLines([&] { saved = file.Save(state); }).empty());
  ASSERT_TRUE(saved);

  struct stat st;
  ASSERT_EQ(stat(folder_.Path("state-home/velmora").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(file.path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadText(file.path()), FormatViewerState(state));

  ViewerState loaded;
  EXPECT_TRUE(StderrLines([&] { loaded = file.Load(); }).empty());
  EXPECT_EQ(loaded, state);

  // A second save replaces the first and leaves nothing else in the folder.
  ViewerState later = state;
  later.TouchList("http://other.example/list").lastChannel = "http://other.example/1";
  ASSERT_TRUE(file.Save(later));
  EXPECT_EQ(file.Load(), later);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_.Path("state-home/velmora"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"state"});
}

TEST_F(StateFileTest, AMissingFileIsAnEmptyStateSilently) {
  StateFile file(folder_.Path("nowhere/state"));
  ViewerState loaded = Sample();
  EXPECT_TRUE(StderrLines([&] { loaded = file.Load(); }).empty());
  EXPECT_EQ(loaded, ViewerState{});
  EXPECT_FALSE(fs::exists(folder_.Path("nowhere"))) << "loading made something";
}

// Every kind of file that cannot be used: an empty state, one line saying so,
// and the next save puts a good file in its place where that can be done.
TEST_F(StateFileTest, AFileThatCannotBeUsedIsReportedOnceAndReplaced) {
  struct Case {
    const char* what;
    // Makes the file in the folder given; its path.
    std::function<std::string(const std::string& folder)> make;
    std::string why;  // in the line
    bool replaceable;
  };
  const std::string good = FormatViewerState(Sample());
  auto Written = [](const std::string& text) {
    return [text](const std::string& folder) {
      WriteText(folder + "/state", text);
      return folder + "/state";
    };
  };
  std::vector<Case> cases = {
      {"damaged", Written("[Velmora\nversion=1\n"), "not a key file", true},
      {"foreign", Written("[Desktop Entry]\nName=x\n"), "not velmora's", true},
      {"too big", Written(good + "#" + std::string(kMaxStateBytes - good.size(), 'x')),
       "larger than 64 KiB", true},
      {"a folder",
       [](const std::string& folder) {
         fs::create_directory(folder + "/state");
         return folder + "/state";
       },
       "not a regular file", false},
      {"a FIFO",
       [](const std::string& folder) {
         EXPECT_EQ(mkfifo((folder + "/state").c_str(), 0600), 0);
         return folder + "/state";
       },
       "not a regular file", true},
      {"a path through a regular file",
       [](const std::string& folder) {
         WriteText(folder + "/velmora", "");
         return folder + "/velmora/state";
       },
       "cannot be opened: Not a directory", false},
  };
  if (geteuid() != 0) {  // root reads whatever the rights say
    cases.push_back({"unreadable",
                     [](const std::string& folder) {
                       WriteText(folder + "/state", "");
                       fs::permissions(folder + "/state", fs::perms::none);
                       return folder + "/state";
                     },
                     "cannot be opened: Permission denied", true});
  }
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = folder_.Path(std::to_string(n++));
    fs::create_directory(folder);
    StateFile file(c.make(folder));
    ViewerState loaded = Sample();
    const auto lines = StderrLines([&] { loaded = file.Load(); });
    EXPECT_EQ(loaded, ViewerState{}) << c.what;
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0], "velmora: the state file " + file.path() + " is damaged (" + c.why +
                            "); starting afresh")
        << c.what;
    if (!c.replaceable) continue;
    ASSERT_TRUE(file.Save(Sample())) << c.what;
    EXPECT_EQ(file.Load(), Sample()) << c.what;
  }
}

TEST_F(StateFileTest, ReadsAFileOfTheLimitButNotOneByteMore) {
  StateFile file(folder_.Path("state"));
  const std::string good = FormatViewerState(Sample());
  const std::string padded = good + "#" + std::string(kMaxStateBytes - good.size() - 2, 'x') + "\n";
  ASSERT_EQ(padded.size(), kMaxStateBytes);
  WriteText(file.path(), padded);
  ViewerState loaded;
  EXPECT_TRUE(StderrLines([&] { loaded = file.Load(); }).empty());
  EXPECT_EQ(loaded, Sample());

  WriteText(file.path(), padded + "\n");
  EXPECT_EQ(StderrLines([&] { loaded = file.Load(); }).size(), 1u);
  EXPECT_EQ(loaded, ViewerState{});
}

TEST_F(StateFileTest, WhatCouldBeReadOfADamagedFileIsKept) {
  StateFile file(folder_.Path("state"));
  WriteText(file.path(), FormatViewerState(Sample()) + "[List 9]\nlast=http://x\n");
  ViewerState loaded;
  const auto lines = StderrLines([&] { loaded = file.Load(); });
  EXPECT_EQ(loaded, Sample());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(a list without a usable address)"), std::string::npos) << lines[0];
}

// A write that fails half way (here at the file size limit) leaves the old
// file whole: the new text goes to a file beside it that is renamed over only
// when complete.
TEST_F(StateFileTest, AFailedSaveLeavesTheOldFileWhole) {
  StateFile file(folder_.Path("velmora/state"));
  ASSERT_TRUE(file.Save(Sample()));
  const std::string before = ReadText(file.path());

  ViewerState bigger = Sample();
  for (int i = 0; i < 200; ++i) {
    bigger.lists[0].second.favourites.push_back("http://tv.example.net/live/" +
                                                std::to_string(100 + i) + ".m3u8");
  }
  ASSERT_GT(FormatViewerState(bigger).size(), 2 * before.size());

  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit old = limit;
  limit.rlim_cur = before.size() + 16;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  bool saved = true;
  const auto lines = StderrLines([&] { saved = file.Save(bigger); });
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(saved);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("velmora: cannot save the state file " + file.path() + " ("))
      << lines[0];
  EXPECT_EQ(ReadText(file.path()), before);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_.Path("velmora"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"state"});
}

// Where no folder can be made (a file stands in the way; root can write
// anywhere else): false and one line, the file in the way untouched.
TEST_F(StateFileTest, ASaveThatCannotBeDoneSaysSoOnce) {
  WriteText(folder_.Path("plain"), "mine");
  for (const std::string& path :
       {folder_.Path("plain/state"), folder_.Path("plain/deeper/state")}) {
    StateFile file(path);
    bool saved = true;
    const auto lines = StderrLines([&] { saved = file.Save(Sample()); });
    EXPECT_FALSE(saved) << path;
    ASSERT_EQ(lines.size(), 1u) << path;
    EXPECT_TRUE(lines[0].starts_with("velmora: cannot save the state file " + path + " ("))
        << lines[0];
  }
  EXPECT_EQ(ReadText(folder_.Path("plain")), "mine");
  // A folder where the file should be cannot be replaced either.
  fs::create_directories(folder_.Path("taken/state"));
  StateFile file(folder_.Path("taken/state"));
  EXPECT_EQ(StderrLines([&] { EXPECT_FALSE(file.Save(Sample())); }).size(), 1u);
  EXPECT_TRUE(fs::is_directory(file.path()));
}

TEST(StateFileDefaultPath, IsUnderTheUsersStateFolder) {
  // GLib reads the variable on first use; nothing else in this program asks.
  const char* before = std::getenv("XDG_STATE_HOME");
  const std::string saved = before == nullptr ? "" : before;
  const testsupport::TempFolder home("velmora-state-home");
  setenv("XDG_STATE_HOME", home.path().c_str(), 1);
  EXPECT_EQ(StateFile::DefaultPath(), home.Path("velmora/state"));
  if (before == nullptr) {
    unsetenv("XDG_STATE_HOME");
  } else {
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
  }
}

}  // namespace
}  // namespace player
