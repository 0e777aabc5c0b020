// The player's private runtime folder: made only where the session gives none,
// private to the user, and removed with everything in it.
#include "player/app/runtime_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/temp_folder.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// Each case puts the process into one kind of session and checks what MakePrivateRuntimeFolder and
// RemovePrivateRuntimeFolder do to the environment and to the disk. The fixture points TMPDIR at
// an empty folder of its own, so that whatever is made can be found and counted there. The test
// then sets or unsets XDG_RUNTIME_DIR, which has to happen before the first make call, because
// that call decides by it. Both variables belong to the whole process.
struct SessionCase {
  const char* name;
  // With nullopt the variable is unset, with an empty string it is set but empty; both count as no
  // folder given.
  std::optional<std::string> runtimeDir;  // XDG_RUNTIME_DIR as the session sets it
  bool expectOwnFolder;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
  *os << c.name;
}

class RuntimeFolderTest : public ::testing::TestWithParam<SessionCase> {
 protected:
  void SetUp() override {
    if (const char* tmpdir = std::getenv("TMPDIR")) outerTmpdir_ = tmpdir;
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    // Comes before TMPDIR is put back, and also cleans up after a failed ASSERT: a folder left
    // over would be handed out again in the next case.
    RemovePrivateRuntimeFolder();
    if (outerTmpdir_) {
      setenv("TMPDIR", outerTmpdir_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  // Counts direct children only, so a runtime folder counts as one however much is in it.
  int EntriesInTmp() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp_)) ++n;
    return n;
  }
  const testsupport::TempFolder folder_{"velmora-runtime-test"};
  // Initialised from folder_, which therefore has to be declared first.
  const std::string& tmp_ = folder_.path();
  std::optional<std::string> outerTmpdir_;
};

TEST_P(RuntimeFolderTest, MadeOnlyWithoutASessionFolderAndRemovedWithItsContents) {
  const SessionCase& c = GetParam();
  if (c.runtimeDir) {
    setenv("XDG_RUNTIME_DIR", c.runtimeDir->c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  const std::string made = MakePrivateRuntimeFolder();
  const char* now = std::getenv("XDG_RUNTIME_DIR");
  if (!c.expectOwnFolder) {
    EXPECT_EQ(made, "");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(std::string(now), *c.runtimeDir) << "the session's folder is kept";
    EXPECT_EQ(EntriesInTmp(), 0);
    return;
  }
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(fs::path(made).parent_path(), fs::path(tmp_)) << "in the temporary folder";
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(std::string(now), made);
  struct stat st {};
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "a runtime folder is the user's alone";
  // XDG_RUNTIME_DIR is no longer empty here, yet the answer is the same path and not "", which is
  // kept for a session's own folder.
  EXPECT_EQ(MakePrivateRuntimeFolder(), made) << "one folder per process";

  // What the helpers leave in it goes with it.
  fs::create_directories(made + "/.flatpak/webkit-1-1");
  std::ofstream(made + "/.flatpak/webkit-1-1/bwrapinfo.json") << "{}";
  RemovePrivateRuntimeFolder();
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(EntriesInTmp(), 0);
  RemovePrivateRuntimeFolder();  // a second removal finds nothing to do
  EXPECT_EQ(EntriesInTmp(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, RuntimeFolderTest,
                         ::testing::Values(SessionCase{"NoRuntimeFolder", std::nullopt, true},
                                           SessionCase{"EmptyRuntimeFolder", std::string(), true},
                                           SessionCase{"SessionRuntimeFolder",
                                                       std::string("/run/user/4242"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace player
