// The rules of `anigif play` that need no window: the zoom chosen for an
// animation's size, the arguments, and the window title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/anigif/play/play_args.h"
#include "tools/anigif/play/play_title.h"
#include "tools/anigif/play/play_zoom.h"

namespace {

using anigif_play::PlayArgs;

TEST(PlayZoom, SmallestWholeZoomThatMakesTheShorterSide256) {
  struct Case {
    const char* what;
    // A requested zoom of 0 means none was asked for, and the automatic rule applies.
    int width, height, requested, zoom;
  };
  // For 20 x 12 the shorter side needs 256 / 12, about 21.3, so 22. For 10 x 400 it would need 26,
  // but 4096 / 400 allows only 10. A requested zoom skips both limits, as 599 x 464 at 2 shows.
  const Case cases[] = {
      {"one pixel", 1, 1, 0, 256},
      {"shorter side divides 256", 32, 16, 0, 16},
      {"shorter side does not divide 256: rounded up", 20, 12, 0, 22},
      {"shorter side is the width", 12, 20, 0, 22},
      {"just below 256", 300, 255, 0, 2},
      {"exactly 256", 256, 400, 0, 1},
      {"already large", 599, 464, 0, 1},
      {"larger than the bound", 5000, 5000, 0, 1},
      {"long strip: the longer side bounds the zoom", 1, 1000, 0, 4},
      {"long strip wider than the bound at zoom 1", 2, 9000, 0, 1},
      {"longer side limits just below the wish", 10, 400, 0, 10},
      {"asked for: taken as it is", 20, 12, 3, 3},
      {"asked for 1 on a tiny one", 2, 2, 1, 1},
      {"asked for beyond the automatic", 599, 464, 2, 2},
      {"sizes below 1 count as 1", 0, -5, 0, 256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(anigif_play::PlayZoom(c.width, c.height, c.requested), c.zoom) << c.what;
  }
}

// The automatic zoom against its definition, over every size up to 300 x 300:
// the smallest z with the shorter side z times at least 256, unless the longer
// side z times would pass 4096.
TEST(PlayZoom, AgreesWithItsDefinitionOverManySizes) {
  // Steps of 7 and 3 give 43 widths and 100 heights, with either side as the shorter one.
  for (int w = 1; w <= 300; w += 7) {
    for (int h = 1; h <= 300; h += 3) {
      const int z = anigif_play::PlayZoom(w, h, 0);
      const int shorter = std::min(w, h), longer = std::max(w, h);
      ASSERT_GE(z, 1);
      ASSERT_LE(longer * z, anigif_play::kMaxSide) << w << "x" << h;
      // Falling short of the minimum is allowed only when one more step would pass the bound. For
      // 1 x 298 the zoom is 13, since 298 * 14 = 4172 is more than 4096.
      if (shorter * z < anigif_play::kMinShortSide) {
        ASSERT_GT(longer * (z + 1), anigif_play::kMaxSide) << w << "x" << h << ": could grow";
      } else if (z > 1) {
        // One step less must miss the minimum, which proves z is the smallest that fits. Zoom 1 is
        // exempt because nothing smaller exists.
        ASSERT_LT(shorter * (z - 1), anigif_play::kMinShortSide) << w << "x" << h << ": too big";
      }
    }
  }
}

// Covers the order of options, both spellings of --zoom, and the accepted range of 1 to 64. When
// --zoom is repeated the last value wins.
TEST(PlayArgs, ParsesZoomAndFile) {
  struct Case {
    std::vector<std::string> args;
    PlayArgs::Kind kind;
    std::string file;
    int zoom;
  };
  // A Bad or Help result keeps what was read before parsing stopped: "--zoom 3" without a file
  // still reports zoom 3, and "a.gif b.gif" reports the first file. A rejected zoom value leaves
  // zoom at 0, and a file named after it is not read.
  const Case cases[] = {
      {{"a.gif"}, PlayArgs::Kind::Play, "a.gif", 0},
      {{"--zoom", "3", "a.gif"}, PlayArgs::Kind::Play, "a.gif", 3},
      {{"a.gif", "--zoom", "64"}, PlayArgs::Kind::Play, "a.gif", 64},
      {{"--zoom=2", "a.gif"}, PlayArgs::Kind::Play, "a.gif", 2},
      {{"--zoom", "1", "--zoom", "5", "a.gif"}, PlayArgs::Kind::Play, "a.gif", 5},
      {{"-"}, PlayArgs::Kind::Play, "-", 0},  // a file named "-"
      {{"http://127.0.0.1/x.gif"}, PlayArgs::Kind::Play, "http://127.0.0.1/x.gif", 0},
      {{"--help"}, PlayArgs::Kind::Help, "", 0},
      {{"a.gif", "-h"}, PlayArgs::Kind::Help, "a.gif", 0},
      {{}, PlayArgs::Kind::Bad, "", 0},
      {{"--zoom", "3"}, PlayArgs::Kind::Bad, "", 3},
      {{"a.gif", "b.gif"}, PlayArgs::Kind::Bad, "a.gif", 0},
      {{"a.gif", "--zoom"}, PlayArgs::Kind::Bad, "a.gif", 0},
      {{"--zoom", "0", "a.gif"}, PlayArgs::Kind::Bad, "", 0},
      {{"--zoom", "65", "a.gif"}, PlayArgs::Kind::Bad, "", 0},
      {{"--zoom", "-1", "a.gif"}, PlayArgs::Kind::Bad, "", 0},
      {{"--zoom", "+2", "a.gif"}, PlayArgs::Kind::Bad, "", 0},
      {{"--zoom", "2x", "a.gif"}, PlayArgs::Kind::Bad, "", 0},
      {{"--zoom", "", "a.gif"}, PlayArgs::Kind::Bad, "", 0},
      {{"--zoom", "99999999999", "a.gif"}, PlayArgs::Kind::Bad, "", 0},
      {{"--zoom=", "a.gif"}, PlayArgs::Kind::Bad, "", 0},
      {{"--fast", "a.gif"}, PlayArgs::Kind::Bad, "", 0},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The brackets keep an empty argument visible in a failure message.
    for (const auto& a : c.args) joined += "[" + a + "]";
    const PlayArgs got = anigif_play::ParsePlayArgs(c.args);
    EXPECT_EQ(got.kind, c.kind) << joined;
    EXPECT_EQ(got.file, c.file) << joined;
    EXPECT_EQ(got.zoom, c.zoom) << joined;
    // An error text must be present exactly when the kind is Bad, so a caller can rely on having
    // something to print.
    EXPECT_EQ(got.error.empty(), c.kind != PlayArgs::Kind::Bad) << joined << ": " << got.error;
  }
}

TEST(PlayTitle, NamesTheFileAndTheFrame) {
  struct Case {
    std::string file;
    int frame, count;
    std::string title;
  };
  // A count of 0 drops the frame part whatever the frame number is, as the last case shows with
  // frame 3. The file is shown as given, folder and spaces included.
  const Case cases[] = {
      {"a.gif", 0, 0, "anigif play: a.gif"},
      {"a.gif", 1, 14, "anigif play: a.gif (frame 1 of 14)"},
      {"dir/b c.gif", 14, 14, "anigif play: dir/b c.gif (frame 14 of 14)"},
      {"a.gif", 3, 0, "anigif play: a.gif"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(anigif_play::PlayTitle(c.file, c.frame, c.count), c.title);
  }
}

}  // namespace
