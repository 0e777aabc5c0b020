// LoadAnimatedGIF_File: the narrow or wide file functions by the characters of
// the name, and a file that yields no stream leaving the control as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/file/file_api.h"
#include "surface_gifs.h"
#include "surface_rig.h"
#include "tests/support/temp_folder.h"

namespace anigif::surfacetest {
namespace {

// A folder of its own for each test, removed with everything in it, and the
// kinds of entry the tests put there.
class ScratchDir {
 public:
  // Writes the bytes under name (UTF-8) and returns the full path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string full = folder_.Path(name);
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return full;
  }
  std::string Dir(const std::string& name) {
    const std::string full = folder_.Path(name);
    ::mkdir(full.c_str(), 0700);
    return full;
  }
  std::string Fifo(const std::string& name) {
    const std::string full = folder_.Path(name);
    ::mkfifo(full.c_str(), 0600);
    return full;
  }
  std::string Path(const std::string& name) const { return folder_.Path(name); }

 private:
  testsupport::TempFolder folder_{"velmora-load"};
};

class FileLoad : public SurfaceTest {
 protected:
  // The counts are shared by the whole process, so they restart here for tests that compare exact
  // totals.
  FileLoad() { file::ResetCallCounts(); }
  // This body runs after the test but before dir and the SurfaceTest part are destroyed, so each
  // load must have closed its handle by then.
  ~FileLoad() override { EXPECT_EQ(file::GetCallCounts().openHandles, 0); }
  ScratchDir dir;
};

// One character above U+00FF is enough to make wide true, although the ".gif" ending is plain
// ASCII.
struct NameCase {
  const char* label;
  const char* name;  // UTF-8
  bool wide;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.label;
}

class FileName : public FileLoad, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileName, ChoosesTheNarrowOrWideFunctionsByItsCharacters) {
  const NameCase& c = GetParam();
  // Write goes through std::ofstream and not through the file functions under test, so the totals
  // read below come from the load alone.
  const std::string path = dir.Write(c.name, SolidGif(8, 6, 2));
  ASSERT_TRUE(control->LoadAnimatedGIF_File(path));
  EXPECT_EQ(control->FrameCount(), 2);
  const file::CallCounts counts = file::GetCallCounts();
  // One attributes query and one open, all of one flavour.
  EXPECT_EQ(counts.wide, c.wide ? 2 : 0);
  EXPECT_EQ(counts.narrow, c.wide ? 0 : 2);
}

// U+00FF is C3 BF in UTF-8 and U+0100 is C4 80. Both take two bytes, so this pair shows that the
// code point decides and not the encoded length.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileName,
    ::testing::Values(NameCase{"ascii", "plain.gif", false},
                      NameCase{"latin1", "caf\xC3\xA9 \xC3\xBC\xC3\x9F.gif", false},  // café üß
                      NameCase{"last_latin1", "\xC3\xBF.gif", false},                 // U+00FF
                      NameCase{"first_past_latin1", "\xC4\x80.gif", true},            // U+0100
                      NameCase{"chinese", "\xE5\x8A\xA8\xE7\x94\xBB.gif", true},      // 动画
                      NameCase{"outside_the_bmp", "\xF0\x9F\x8E\x9E.gif", true}),     // U+1F39E
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileLoad, AChineseNameInAChineseDirectoryOpensTheWholeFile) {
  const auto gif = SolidGif(8, 6, 3, 2);
  const std::string sub = dir.Dir("\xE5\x8A\xA8\xE7\x94\xBB");  // 动画
  const std::string path = dir.Write("\xE5\x8A\xA8\xE7\x94\xBB/\xE6\xA0\x87\xE5\xBF\x97.gif", gif);
  // Design mode keeps the stream in the buffer after the load. At run time it is released once all
  // frames are built, which would leave nothing to compare with gif.
  DesignMode();
  ASSERT_TRUE(control->LoadAnimatedGIF_File(path));
  EXPECT_EQ(BufferBytes(*control), gif);
  EXPECT_EQ(control->Loops(), 2);
  EXPECT_EQ(file::GetCallCounts().narrow, 0);
}

// Files that yield no stream, each over a control that holds a GIF.
struct NoStreamCase {
  const char* label;
  bool runMode;
};

void PrintTo(const NoStreamCase& c, std::ostream* os) {
  *os << c.label;
}

class NoStream : public FileLoad, public ::testing::WithParamInterface<NoStreamCase> {};

TEST_P(NoStream, MissingEmptyOrNotAFileGivesFalseAndLeavesTheControlAsItWas) {
  host.SetUserMode(GetParam().runMode);
  control->DelayAnimation(0);
  ASSERT_TRUE(Load(SolidGif(8, 6, 3, 4)));
  const Snapshot before = Take(*control);
  const uint32_t shown = CentrePixel();
  const std::string targets[] = {
      dir.Path("missing.gif"),
      dir.Write("empty.gif", {}),
      dir.Dir("folder.gif"),
      dir.Write("\xE7\xA9\xBA.gif", {}),  // 空: empty, through the wide functions
      dir.Fifo("pipe.gif"),               // opening must not wait for a writer
      "/dev/null",
      "",
  };
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(control->LoadAnimatedGIF_File(target));
    EXPECT_EQ(Take(*control), before);
    EXPECT_EQ(CentrePixel(), shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoStream,
                         ::testing::Values(NoStreamCase{"design_mode", false},
                                           NoStreamCase{"run_mode", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileLoad, AZeroLengthFileOnAnEmptyControlGivesFalseAndLeavesItEmpty) {
  EXPECT_FALSE(control->LoadAnimatedGIF_File(dir.Write("empty.gif", {})));
  EXPECT_EQ(control->FrameCount(), 0);
  EXPECT_EQ(control->CurrentFrame(), 0);
  EXPECT_FALSE(control->Buffer().HasStorage());
}

TEST_F(FileLoad, AFileThatHoldsNoGifGivesFalseAndEmptiesTheControl) {
  ASSERT_TRUE(Load(SolidGif(8, 6, 2)));
  EXPECT_FALSE(control->LoadAnimatedGIF_File(dir.Write("picture.gif", TinyPng())));
  EXPECT_EQ(control->FrameCount(), 0);
  EXPECT_FALSE(control->Buffer().HasStorage());
}

struct ResizeCase {
  int32_t mode;
  bool resizes;
  int width, height;  // the control's size afterwards, in pixels
};

void PrintTo(const ResizeCase& c, std::ostream* os) {
  *os << "mode " << c.mode;
}

class FileResize : public FileLoad, public ::testing::WithParamInterface<ResizeCase> {};

// A 40 x 20 GIF on a 100 x 80 control.
TEST_P(FileResize, AGoodFileResizesInModes1_3And4Only) {
  const ResizeCase& c = GetParam();
  control->Stretch(c.mode);
  // Setting Stretch may itself ask the host for an extent, so the count is taken after it and the
  // difference belongs to the load alone.
  const size_t requests = host.ExtentRequests().size();
  ASSERT_TRUE(control->LoadAnimatedGIF_File(dir.Write("a.gif", SolidGif(40, 20, 2))));
  EXPECT_EQ(host.ExtentRequests().size(), requests + (c.resizes ? 1 : 0));
  EXPECT_EQ(host.width(), c.width);
  EXPECT_EQ(host.height(), c.height);
}

// In mode 1 the width allows 100 / 40 = 2.5 and the height 80 / 20 = 4; the smaller factor gives
// 100 x 50. Mode 3 is held at a factor of 1, so the GIF stays 40 x 20.
INSTANTIATE_TEST_SUITE_P(Modes, FileResize,
                         ::testing::Values(ResizeCase{0, false, 100, 80},
                                           ResizeCase{1, true, 100, 50},  // fit, proportional
                                           ResizeCase{2, false, 100, 80},
                                           ResizeCase{3, true, 40, 20},   // no enlarging
                                           ResizeCase{4, true, 40, 20}),  // natural size
                         [](const auto& info) { return "mode" + std::to_string(info.param.mode); });

}  // namespace
}  // namespace anigif::surfacetest
