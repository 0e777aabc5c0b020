// The built tool on generated files: `anigif info` prints the parser's frame
// table as one JSON object and exits 0, or says on one stderr line why the
// load failed and exits 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/gif_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/anigif/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GcePacked;
using testsupport::GifBuilder;
using tool_test::RunTool;
using tool_test::ToolRun;

class InfoCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(tool_test::ToolPath()))
        << "build the anigif tool first: " << tool_test::ToolPath();
  }

  // The stream closes as the function returns, so the caller can pass the path straight to the
  // tool. A name used twice in one test replaces the earlier file.
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path p = dir / name;
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return p;
  }

  // dir is taken from folder, so folder has to be declared first.
  const testsupport::TempFolder folder{"anigif-info"};
  const fs::path dir = folder.path();
};

TEST_F(InfoCommandTest, PrintsTheFrameTableAsOneJsonObject) {
  GifBuilder g;
  // The 30 x 30 given here is not what the tool reports. Its size is the extent of the frames:
  // width 11 from 1 + 10 and 5 + 6, height 23 from 20 + 3.
  g.Header(30, 30, testsupport::GrayTable(4)).Loop(5);
  // GIF delays count hundredths of a second, so 7 is printed as 70 milliseconds.
  g.Gce(GcePacked(2, true), 7, 3).SolidImage(1, 2, 10, 4, 3);
  testsupport::ImageSpec local;
  local.left = 5;
  local.top = 20;
  local.width = 6;
  local.height = 3;
  // This table is the second one, after the global table in slot 0, so the frame is expected in
  // slot 1.
  local.localTable = testsupport::RampTable(8);
  g.Gce(GcePacked(3, false), 0).Image(local);
  // The last image has no control block; its zero delay and disposal show that nothing carries
  // over from the frame before.
  g.SolidImage(0, 0, 2, 2).Trailer();
  const ToolRun r = RunTool({"info", Write("three.gif", g.Bytes()).string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The whole text is compared, so key order, spacing and the final newline are fixed too.
  EXPECT_EQ(r.out,
            "{\"frames\":3,\"width\":11,\"height\":23,\"loops\":5,\"colorTables\":2,\"frame\":["
            "{\"left\":1,\"top\":2,\"width\":10,\"height\":4,\"delay\":70,\"disposal\":2,"
            "\"transparent\":1,\"transIndex\":3,\"colorTableSlot\":0},"
            "{\"left\":5,\"top\":20,\"width\":6,\"height\":3,\"delay\":0,\"disposal\":3,"
            "\"transparent\":0,\"transIndex\":0,\"colorTableSlot\":1},"
            "{\"left\":0,\"top\":0,\"width\":2,\"height\":2,\"delay\":0,\"disposal\":0,"
            "\"transparent\":0,\"transIndex\":0,\"colorTableSlot\":0}]}\n");
}

TEST_F(InfoCommandTest, ThePlayersLogo) {
  const ToolRun r = RunTool({"info", Write("logo.gif", testsupport::PlayerLogoGif()).string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(
      r.out.rfind("{\"frames\":14,\"width\":599,\"height\":464,\"loops\":0,\"colorTables\":1,", 0),
      0u)
      << r.out;
  size_t delays50 = 0, delays20 = 0, pos = 0;
  while ((pos = r.out.find("\"delay\":", pos)) != std::string::npos) {
    // Steps over the 8 characters of the key to its value, which also lets the next search move
    // on.
    pos += 8;
    // The comma belongs to the match: without it a delay of 5000 would count as 500.
    if (r.out.compare(pos, 4, "500,") == 0) ++delays50;
    if (r.out.compare(pos, 4, "200,") == 0) ++delays20;
  }
  // 4 and 10 add up to the 14 frames, so no frame has another delay.
  EXPECT_EQ(delays50, 4u);
  EXPECT_EQ(delays20, 10u);
}

TEST_F(InfoCommandTest, FailuresSayWhyOnOneLineAndExit1) {
  GifBuilder noTable;
  noTable.Header(4, 4).SolidImage(0, 0, 4, 4).Trailer();
  // Each image claims 65535 * 65535 = 4294836225 pixels but carries only two bytes of data. The
  // file stays tiny and gets past the parser, so the failure comes when the frames are built.
  GifBuilder huge;
  huge.Header(1, 1, testsupport::GrayTable(2));
  testsupport::ImageSpec big;
  big.width = 65535;
  big.height = 65535;
  big.rawData = std::vector<uint8_t>{0x04, 0x05};
  huge.Image(big).Image(big).Trailer();
  // The cases follow the load in order: reading the file, the GIF signature, the parser, then
  // building the frames. Each stage has its own wording.
  struct Case {
    std::string file;
    const char* says;
  } cases[] = {
      {(dir / "missing.gif").string(), "cannot read"},
      {dir.string(), "cannot read"},
      {Write("text.gif", {'h', 'e', 'l', 'l', 'o', '\n'}).string(), "not a GIF stream"},
      {Write("short.gif", {'G', 'I', 'F'}).string(), "not a GIF stream"},
      {Write("notable.gif", noTable.Bytes()).string(), "refused by the parser"},
      {Write("header.gif", noTable.Truncated(12)).string(), "refused by the parser"},
      {Write("huge.gif", huge.Bytes()).string(), "building the frames"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolRun r = RunTool({"info", c.file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // This must stop the case: with empty text, size() - 1 wraps round to npos, which is also what
    // find returns, and the check below would pass.
    ASSERT_FALSE(r.err.empty());
    // The first newline has to be the last character, which allows exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

TEST_F(InfoCommandTest, HelpListsTheCommandsAndBadUsageExits2) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("info FILE"), std::string::npos) << help.out;
  EXPECT_EQ(RunTool({}).exitCode, 2);
  EXPECT_EQ(RunTool({"frobnicate"}).exitCode, 2);
  EXPECT_EQ(RunTool({"info"}).exitCode, 2);
  // Nothing here creates these files, so exit code 2 rather than 1 shows that the arguments are
  // counted before a file is read.
  EXPECT_EQ(RunTool({"info", "a.gif", "b.gif"}).exitCode, 2);
}

}  // namespace
