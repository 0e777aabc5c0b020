// The built tool on files whose later frame cannot be built: `anigif info`
// reports the frames before that frame, with their logical size and colour
// tables, as for a file that ended there, and `anigif render` paints those
// frames at that size; a file whose first frame cannot be built still fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/gif_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/anigif/render_png_reader.h"
#include "tests/tools/anigif/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GifBuilder;
using testsupport::ImageSpec;
using tool_test::RunTool;
using tool_test::ToolRun;

// A w x h image at (x, y) with a table of its own unless told otherwise, and
// a stub of data.
ImageSpec Image(uint16_t x, uint16_t y, uint16_t w, uint16_t h, bool table = true) {
  return testsupport::StubImage(
      x, y, w, h, table ? testsupport::RampTable(4) : std::vector<testsupport::Rgb>{});
}

// No global table; `sound` 4 x 4 frames stepping by (2, 1), then `bad`, then
// one more sound frame.
std::vector<uint8_t> Stream(int sound, const ImageSpec& bad) {
  GifBuilder g;
  g.Header(8, 6).Loop(3);
  for (int k = 0; k < sound; ++k) {
    g.Control(1, 10).Image(Image(static_cast<uint16_t>(2 * k), static_cast<uint16_t>(k), 4, 4));
  }
  g.Control(1, 10).Image(bad).Control(1, 10).Image(Image(0, 0, 4, 4)).Trailer();
  return g.Bytes();
}

class LaterFrameTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(tool_test::ToolPath()))
        << "build the anigif tool first: " << tool_test::ToolPath();
  }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path p = fs::path(folder.path()) / name;
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }

  const testsupport::TempFolder folder{"anigif-later-frame"};
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(LaterFrameTool, ReportsTheFramesBeforeTheOneThatCannotBeBuilt) {
  struct Case {
    std::string file;
    std::vector<uint8_t> gif;
    std::string head;  // the object up to its frame records
    size_t frames;
  } cases[] = {
      {"no-table.gif", Stream(3, Image(0, 0, 20, 20, false)),
       "{\"frames\":3,\"width\":8,\"height\":6,\"loops\":3,\"colorTables\":4,\"frame\":[", 3},
      {"huge.gif", Stream(2, Image(0, 0, 65535, 65535)),
       "{\"frames\":2,\"width\":6,\"height\":5,\"loops\":3,\"colorTables\":3,\"frame\":[", 2},
      {"far-corner.gif", Stream(2, Image(65534, 65534, 1, 1)),
       "{\"frames\":2,\"width\":6,\"height\":5,\"loops\":3,\"colorTables\":3,\"frame\":[", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolRun r = RunTool({"info", Write(c.file, c.gif)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(c.head, 0), 0u) << r.out;
    EXPECT_EQ(Count(r.out, "{\"left\":"), c.frames) << r.out;
  }
}

TEST_F(LaterFrameTool, RenderPaintsTheKeptFramesAtTheirOwnSize) {
  const fs::path out = fs::path(folder.path()) / "frames";
  const ToolRun r = RunTool(
      {"render", Write("huge.gif", Stream(2, Image(0, 0, 65535, 65535))), "--out", out.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // One pass over the two kept frames, on a surface of their logical size.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    SCOPED_TRACE(entry.path().string());
    ++files;
    const auto png = render_tool_test::ReadRgbPng(entry.path().string());
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 6);
    EXPECT_EQ(png->height, 5);
  }
  EXPECT_EQ(files, 2u);
}

TEST_F(LaterFrameTool, AFirstFrameThatCannotBeBuiltStillFails) {
  const struct {
    std::string file;
    std::vector<uint8_t> gif;
    const char* says;
  } cases[] = {
      {"first-no-table.gif", Stream(0, Image(0, 0, 4, 4, false)), "refused by the parser"},
      {"first-huge.gif", Stream(0, Image(0, 0, 65535, 65535)), "building the frames"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolRun r = RunTool({"info", Write(c.file, c.gif)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
