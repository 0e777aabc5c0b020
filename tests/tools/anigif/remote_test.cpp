// `anigif info` and `anigif render` with an http:// or https:// address in
// place of FILE: the built tool downloads it from a server on 127.0.0.1 in this
// process, which serves while the test pumps its GLib context until the tool exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/gif_builder.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/anigif/tool_run.h"

namespace {

using tool_test::RunTool;
using tool_test::ToolRun;

// Each image fills the whole 24 x 16 canvas with its own colour index (0, 1, 2), so no frame
// depends on pixels left by the one before it.
std::vector<uint8_t> ThreeFrameGif() {
  testsupport::GifBuilder gif;
  gif.Header(24, 16, testsupport::RampTable(4)).Loop(1);
  for (uint8_t k = 0; k < 3; ++k) {
    gif.Control(1, 10);
    gif.SolidImage(0, 0, 24, 16, k);
  }
  gif.Trailer();
  return gif.Bytes();
}

class ToolRemote : public ::testing::Test {
 protected:
  // FAIL() is fatal, so gtest skips the test body when the tool is absent. The route is registered
  // here, before a test can start a run that asks for it.
  void SetUp() override {
    if (!std::filesystem::exists(tool_test::ToolPath())) {
      FAIL() << "the anigif tool is not built at " << tool_test::ToolPath();
    }
    server.Route("/three.gif", gif, 200, "image/gif");
  }

  // The stream is a temporary, closed at the end of its statement, so the bytes are on disk before
  // the path reaches the tool.
  std::string WriteLocal(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Maps file name to raw bytes. Comparing two maps therefore checks names and contents together,
  // whatever order the directory iterator gives.
  static std::map<std::string, std::string> FilesIn(const std::string& d) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(d)) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
  }

  const std::vector<uint8_t> gif = ThreeFrameGif();
  testsupport::LocalHttpServer server;
  const testsupport::TempFolder folder{"velmora-tool-remote"};
  // Must stay below folder, because members are initialised in declaration order and this reads
  // its path.
  const std::string dir = folder.path();
};

TEST_F(ToolRemote, InfoOfAnAddressPrintsWhatTheSameFilePrints) {
  const ToolRun local = RunTool({"info", WriteLocal("three.gif", gif)});
  // Asserted first, so that two failed runs with equal empty output can't pass as a match.
  ASSERT_EQ(local.exitCode, 0) << local.err;
  const ToolRun remote = RunTool({"info", server.Url("/three.gif")});
  EXPECT_EQ(remote.exitCode, 0) << remote.err;
  EXPECT_EQ(remote.out, local.out);
  EXPECT_NE(remote.out.find("\"frames\":3"), std::string::npos) << remote.out;
  // Shows that the remote run really reached the server.
  EXPECT_GE(server.Requests(), 1);
}

TEST_F(ToolRemote, RenderOfAnAddressPaintsWhatTheSameFilePaints) {
  const std::string localOut = dir + "/local", remoteOut = dir + "/remote";
  const ToolRun local =
      RunTool({"render", WriteLocal("three.gif", gif), "--out", localOut, "--frames", "3"});
  ASSERT_EQ(local.exitCode, 0) << local.err;
  const ToolRun remote =
      RunTool({"render", server.Url("/three.gif"), "--out", remoteOut, "--frames", "3"});
  ASSERT_EQ(remote.exitCode, 0) << remote.err;
  const auto want = FilesIn(localOut);
  // Without this count, two empty folders would compare equal below.
  EXPECT_EQ(want.size(), 3u);
  EXPECT_EQ(FilesIn(remoteOut), want);
  EXPECT_EQ(remote.out, local.out);  // the same events at the same virtual times
}

TEST_F(ToolRemote, TheSchemeIsRecognisedInAnyCase) {
  std::string url = server.Url("/three.gif");
  // Only the four letters of the scheme change; the rest of the address stays as the server gave
  // it.
  url.replace(0, 4, "HTTP");
  const ToolRun run = RunTool({"info", url});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"frames\":3"), std::string::npos);
}

TEST_F(ToolRemote, FailedDownloadsExitWithOneAndSayRemoteLoadFailure) {
  // The body is the valid GIF, so only the 404 status can make this download fail.
  server.Route("/gone.gif", gif, 404);
  // Here the status is 200 and the bytes are at fault: a PNG signature and the start of its header
  // chunk.
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0,
                                    0,    13,  'I', 'H', 'D',  'R',  0,    0,    0, 1};
  server.Route("/picture.png", png, 200, "image/png");
  // A GIF signature and screen descriptor take 6 + 7 = 13 bytes, so 14 bytes end the stream before
  // any image.
  server.Route("/short.gif", std::vector<uint8_t>(gif.begin(), gif.begin() + 14));
  // An https address goes the same way: nothing listens there.
  std::string tls = testsupport::LocalHttpServer::RefusedUrl();
  tls.replace(0, 4, "https");
  const std::vector<std::string> addresses = {server.Url("/gone.gif"), server.Url("/picture.png"),
                                              server.Url("/short.gif"),
                                              testsupport::LocalHttpServer::RefusedUrl(), tls};
  for (const std::string& address : addresses) {
    for (const char* command : {"info", "render"}) {
      SCOPED_TRACE(std::string(command) + " " + address);
      std::vector<std::string> args = {command, address};
      if (std::string(command) == "render") {
        args.insert(args.end(), {"--out", dir + "/never"});
      }
      const ToolRun run = RunTool(args);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_NE(run.err.find("RemoteLoadFailure"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(address), std::string::npos) << run.err;
      // Only info has to leave standard output empty; render is exempt from this check.
      EXPECT_TRUE(run.out.empty() || std::string(command) == "render") << run.out;
    }
  }
  // All render runs above share this folder. It may have been created but must hold no file; the
  // exists test comes first because is_empty throws on a missing path.
  EXPECT_FALSE(std::filesystem::exists(dir + "/never") &&
               !std::filesystem::is_empty(dir + "/never"));
}

TEST_F(ToolRemote, AnAddressThatPassesButHoldsNoGifIsRefused) {
  // A correct signature followed by zeros up to 40 bytes passes the download, unlike the PNG
  // above, and fails later: the error is "refused", not RemoteLoadFailure.
  std::vector<uint8_t> signedOnly = {'G', 'I', 'F', '8', '9', 'a'};
  signedOnly.resize(40, 0);
  server.Route("/hollow.gif", signedOnly);
  const ToolRun run = RunTool({"info", server.Url("/hollow.gif")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("refused"), std::string::npos) << run.err;
}

}  // namespace
