// The tool starts only what a command needs: info, render and export of a
// local file load neither the toolkit nor the network libraries (the dynamic
// loader's own record of what it loaded says so); a remote address runs the
// command in anigif-net, and `anigif play` runs the window program
// anigif-play, each found beside the tool or where the install rules put it
// relative to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/gif_builder.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kToolDir = fs::path(VELMORA_BINARY_DIR) / "tools" / "anigif";

// Libraries of the window stack and the network; none may be loaded by a
// headless command on a local file.
const char* const kNotNeeded[] = {"libgtk-3.so",          "libgdk-3.so",  "libwebkit2gtk",
                                  "libjavascriptcoregtk", "libgstreamer", "libsoup-3.0.so",
                                  "libgio-2.0.so"};

class PlayLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::GifBuilder b;
    b.Header(8, 6, testsupport::RampTable(4));
    for (int i = 0; i < 2; ++i) {
      b.Control(1, 10);
      b.SolidImage(0, 0, 8, 6, static_cast<uint8_t>(i + 1));
    }
    gif_ = (dir_ / "a.gif").string();
    const std::vector<uint8_t> bytes = b.Trailer().Bytes();
    std::ofstream(gif_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Runs argv with the loader recording every library it loads; returns the
  // record (all files the process and its children wrote).
  std::string LoadedLibraries(const std::vector<std::string>& argv, int* exitCode) {
    const fs::path record = dir_ / "loader";
    fs::create_directories(record);
    const auto result = testsupport::RunCommand(
        argv, testsupport::EnvironmentWith(
                  {{"LD_DEBUG", "libs"}, {"LD_DEBUG_OUTPUT", (record / "ld").string()}}));
    *exitCode = result.exitCode;
    std::string all;
    for (const auto& f : fs::directory_iterator(record)) {
      std::ifstream in(f.path());
      all += std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove_all(record);
    return all;
  }

  const testsupport::TempFolder folder_{"anigif-launch"};
  const fs::path dir_ = folder_.path();
  std::string gif_;
};

TEST_F(PlayLaunchTest, LocalCommandsLoadNoToolkitAndNoNetwork) {
  const std::string tool = (kToolDir / "anigif").string();
  const std::string out = (dir_ / "frame.gif").string();
  const std::vector<std::vector<std::string>> commands = {
      {tool, "info", gif_},
      {tool, "render", gif_, "--out", (dir_ / "frames").string()},
      {tool, "export", gif_, "--out", out},
  };
  for (const auto& argv : commands) {
    int status = -1;
    const std::string record = LoadedLibraries(argv, &status);
    EXPECT_EQ(status, 0) << argv[1];
    ASSERT_NE(record.find("libgif.so"), std::string::npos) << argv[1] << ": no loader record";
    for (const char* lib : kNotNeeded) {
      EXPECT_EQ(record.find(lib), std::string::npos) << argv[1] << " loaded " << lib;
    }
  }
}

// A remote address: the same command in anigif-net, which has the network.
TEST_F(PlayLaunchTest, RemoteAddressesRunInTheNetworkedTool) {
  int status = -1;
  // Port 1 on the loopback refuses at once: the download fails, the tool says so.
  const std::string record = LoadedLibraries(
      {(kToolDir / "anigif").string(), "info", "http://127.0.0.1:1/x.gif"}, &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(record.find("anigif-net"), std::string::npos);
  EXPECT_NE(record.find("libsoup-3.0.so"), std::string::npos);
}

#ifdef VELMORA_PLAY_FROM_BIN
// The same record shows the toolkit where it is used: the check can fail.
TEST_F(PlayLaunchTest, PlayRunsTheWindowProgram) {
  int status = -1;
  const std::string record =
      LoadedLibraries({(kToolDir / "anigif").string(), "play", "--help"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(record.find("libgtk-3.so"), std::string::npos);
  const auto help = testsupport::RunCommand({(kToolDir / "anigif").string(), "play", "--help"},
                                            testsupport::EnvironmentWith({}));
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: anigif play [--zoom N] FILE"), std::string::npos)
      << help.output;
}

// Laid out as installed (the tool in bin, the window program where the
// install rules put it) the tool finds it; alone, it says what is missing.
TEST_F(PlayLaunchTest, FindsTheWindowProgramWhereItIsInstalled) {
  const fs::path bin = dir_ / "prefix" / "bin";
  const fs::path play = (bin / VELMORA_PLAY_FROM_BIN).lexically_normal();
  fs::create_directories(bin);
  fs::copy_file(kToolDir / "anigif", bin / "anigif");
  const auto alone = testsupport::RunCommand({(bin / "anigif").string(), "play", "--help"},
                                             testsupport::EnvironmentWith({}));
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_EQ(alone.output.find("usage:"), std::string::npos);

  fs::create_directories(play.parent_path());
  fs::copy_file(kToolDir / "anigif-play", play);
  const auto found = testsupport::RunCommand({(bin / "anigif").string(), "play", "--help"},
                                             testsupport::EnvironmentWith({}));
  EXPECT_EQ(found.exitCode, 0);
  EXPECT_NE(found.output.find("usage: anigif play [--zoom N] FILE"), std::string::npos)
      << found.output;
}
#endif

}  // namespace
