// `anigif export` run as a program: the file it writes is the stream of the
// control's own export of that frame, and bad requests fail with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "anigif/surface/ucAniGIF.h"
#include "tests/support/control_rig.h"
#include "tests/support/gif_builder.h"
#include "tests/support/giflib_decode.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/anigif/tool_run.h"

namespace {

namespace fs = std::filesystem;

using tool_test::RunTool;
using tool_test::ToolRun;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Three 7 x 5 frames; frame 2 has a local table of 8 colours and a transparent index.
std::vector<uint8_t> ThreeFrames() {
  testsupport::GifBuilder g;
  g.Header(7, 5, testsupport::RampTable(32, 9)).Loop(0);
  for (int k = 0; k < 3; ++k) {
    testsupport::ImageSpec s;
    s.width = 7;
    s.height = 5;
    if (k == 1) s.localTable = testsupport::RampTable(8, 4);
    s.pixels.resize(35);
    // The step of 3 makes neighbouring pixels differ, so a mirrored row shows, and k shifts the
    // pattern from frame to frame. Pixel 10 of the second frame is (30 + 1) % 8 = 7, which stays
    // inside its 8 colour table.
    for (int i = 0; i < 35; ++i)
      s.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 3 + k) % (k == 1 ? 8 : 32));
    g.Control(1, 10, k == 1 ? std::optional<uint8_t>(2) : std::nullopt);
    g.Image(s);
  }
  g.Trailer();
  return g.Bytes();
}

// The stream the control itself gives for frame k with the mirror style, in
// this process: what the tool must write.
std::vector<uint8_t> InProcessExport(const std::vector<uint8_t>& gif, int32_t k, int32_t mirror) {
  testsupport::ControlRig rig(64, 64);
  // An empty result stands for failure, here and when the control gives no picture.
  if (!rig.Load(gif, 0)) return {};
  anigif::ucAniGIF& control = rig.c();
  // The loop below repeats Action(3) until CurrentFrame() is k, so k must be a frame the control
  // reaches; with any other the loop would not end.
  control.Action(2);
  control.Mirrored(mirror);
  while (control.CurrentFrame() != k) control.Action(3);
  const picture::PicturePtr pic = control.AnimatedGIF();
  return pic ? pic->SourceBytes() : std::vector<uint8_t>{};
}

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a tool that was not built
    // gives this one message instead of a row of failed runs.
    ASSERT_TRUE(fs::exists(tool_test::ToolPath())) << tool_test::ToolPath() << " is not built";
    const std::vector<uint8_t> gif = ThreeFrames();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool opens it.
    std::ofstream(input_, std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  }
  // Members are initialised in the order they are declared: the folder must come before dir_, and
  // dir_ before input_.
  const testsupport::TempFolder folder_{"velmora-export-test"};
  const fs::path dir_ = folder_.path();
  const fs::path input_ = dir_ / "three.gif";
};

TEST_F(ExportCommand, WritesTheControlsOwnStreamOfEachFrame) {
  const std::vector<uint8_t> gif = ThreeFrames();
  // Bit 1 mirrors left to right and bit 2 top to bottom, so 3 does both.
  for (int32_t mirror : {0, 1, 3}) {
    for (int32_t k = 1; k <= 3; ++k) {
      SCOPED_TRACE("frame " + std::to_string(k) + " mirror " + std::to_string(mirror));
      // The name leaves out the mirror style, so the later rounds write over files of the earlier
      // ones, and a tool that kept an old file would fail the comparison.
      const fs::path out = dir_ / ("frame" + std::to_string(k) + ".gif");
      std::vector<std::string> args = {"export", input_.string(), "--out", out.string()};
      // Frame 1 and mirror 0 are not passed, which checks that they are the defaults.
      if (k != 1) args.insert(args.end(), {"--frame", std::to_string(k)});
      if (mirror != 0) args.insert(args.end(), {"--mirror", std::to_string(mirror)});
      const ToolRun r = RunTool(args);
      ASSERT_EQ(r.exitCode, 0) << r.Output();
      EXPECT_NE(r.Output().find("\"frame\":" + std::to_string(k)), std::string::npos) << r.Output();
      const std::vector<uint8_t> written = ReadAll(out);
      EXPECT_EQ(written, InProcessExport(gif, k, mirror));
      // Equal bytes alone would also pass if both exports were wrong in the same way, so giflib
      // decodes the stream as an independent check against the known pixels.
      const auto d = testsupport::DecodeWithGiflib(written);
      ASSERT_TRUE(d);
      EXPECT_EQ(d->width, 7);
      EXPECT_EQ(d->height, 5);
      // Only the second frame was built with a transparent index; -1 means there is none.
      EXPECT_EQ(d->transparentIndex, k == 2 ? 2 : -1);
      const std::vector<testsupport::Rgb> table =
          k == 2 ? testsupport::RampTable(8, 4) : testsupport::RampTable(32, 9);
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
          // The source pixel that should now be at (x, y). With mirror 3 in frame 1, (0, 0) comes
          // from (6, 4), which is pixel 34, and its index is 34 * 3 % 32 = 6.
          const int sx = mirror & 1 ? 6 - x : x, sy = mirror & 2 ? 4 - y : y;
          // The frames were generated with k from 0 while the tool counts from 1, hence k - 1.
          const uint8_t want =
              static_cast<uint8_t>(((sy * 7 + sx) * 3 + k - 1) % (k == 2 ? 8 : 32));
          ASSERT_EQ(d->indexes[static_cast<size_t>(y * 7 + x)], want) << x << "," << y;
        }
      }
      for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(d->colors[i], static_cast<uint32_t>(testsupport::ColorValue(table[i])));
      }
    }
  }
}

TEST_F(ExportCommand, FailsWithAMessage) {
  const fs::path out = dir_ / "out.gif";
  const fs::path text = dir_ / "notes.txt";
  std::ofstream(text) << "not a picture";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  // Exit code 2 is for a command line that is wrong in itself, 1 for a well-formed request that
  // cannot be met. So frame 4 of 3 gives 1, but "two" gives 2.
  const Case cases[] = {
      {"frame 0",
       {"export", input_.string(), "--frame", "0", "--out", out.string()},
       1,
       "out of range"},
      {"frame past the last",
       {"export", input_.string(), "--frame", "4", "--out", out.string()},
       1,
       "has 3 frames"},
      {"negative frame",
       {"export", input_.string(), "--frame", "-2", "--out", out.string()},
       1,
       "out of range"},
      {"missing file",
       {"export", (dir_ / "none.gif").string(), "--out", out.string()},
       1,
       "cannot read"},
      {"no GIF", {"export", text.string(), "--out", out.string()}, 1, "not a GIF"},
      {"no --out", {"export", input_.string()}, 2, "no --out"},
      {"mirror out of range",
       {"export", input_.string(), "--mirror", "4", "--out", out.string()},
       2,
       "bad value for --mirror"},
      {"frame not a number",
       {"export", input_.string(), "--frame", "two", "--out", out.string()},
       2,
       "bad value for --frame"},
      {"unknown option",
       {"export", input_.string(), "--out", out.string(), "--size", "3"},
       2,
       "unknown option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun r = RunTool(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.Output();
    EXPECT_NE(r.Output().find(c.message), std::string::npos) << r.Output();
    // The cases share one output path, so a file left by one case would fail the later ones as
    // well.
    EXPECT_FALSE(fs::exists(out)) << "nothing is written on failure";
  }
}

}  // namespace
