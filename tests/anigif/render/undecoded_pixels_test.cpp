// A frame whose LZW data holds a code that no table holds yet, which giflib
// decodes on past without an error: only the rows the data holds whole are
// drawn, and the rest of the frame's rectangle shows what lay beneath, as for a
// frame whose data is cut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/anigif/render/render_fixture.h"

namespace render_test {
namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;

constexpr Rgb kRed{255, 0, 0};  // colour 0, which no pixel of the fixtures has
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
const std::vector<Rgb> kTable{kRed, kGreen, kBlue, kYellow};
constexpr int kSize = 8;
// A clear code every 2^4 - 3 pixels: a bad code anywhere else goes unreported by giflib.
constexpr int kMinCodeSize = 4;

uint8_t PatternAt(int x, int y) {
  return static_cast<uint8_t>(1 + (x + 2 * y) % 3);
}

struct Case {
  std::string name;
  bool canvas;  // frame 1 (green) stays under frame 2 (disposal 1), else every frame disposal 2
  bool interlaced;
  size_t badAt;  // frame 2's pixel, in the order its data stores them, whose code is bad
  std::optional<uint8_t> transparent = std::nullopt;
};

// Rows of frame 2 from the top that its data holds whole: of an interlaced
// image the rows above the first one that does not arrive whole.
int RowsHeldWhole(const Case& c) {
  return testsupport::RowsArrivedFromTop(static_cast<int>(c.badAt) / kSize, kSize, c.interlaced);
}

std::vector<uint8_t> Gif(const Case& c) {
  GifBuilder g;
  g.Header(kSize, kSize, kTable);
  const int disposal = c.canvas ? 1 : 2;
  g.Control(disposal, 10).SolidImage(0, 0, kSize, kSize, 1);
  std::vector<uint8_t> stored;
  for (const int y : testsupport::StoredRowOrder(kSize, c.interlaced))
    for (int x = 0; x < kSize; ++x) stored.push_back(PatternAt(x, y));
  ImageSpec broken;
  broken.width = broken.height = kSize;
  broken.interlaced = c.interlaced;
  broken.minCodeSize = kMinCodeSize;
  broken.rawData = testsupport::LzwEncodeWithBadCode(stored, kMinCodeSize, c.badAt);
  g.Control(disposal, 10, c.transparent).Image(broken).Trailer();
  return g.Bytes();
}

std::vector<uint32_t> Expected(const Case& c, uint32_t back) {
  std::vector<uint32_t> out(kSize * kSize, c.canvas ? Px(kGreen) : back);
  for (int y = 0; y < RowsHeldWhole(c); ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint8_t index = PatternAt(x, y);
      if (c.transparent != index) out[static_cast<size_t>(y * kSize + x)] = Px(kTable[index]);
    }
  }
  return out;
}

class UndecodedPixelsTest : public RenderFixture {};

TEST_F(UndecodedPixelsTest, OnlyRowsTheDataHoldsWholeShowAfterABadCode) {
  const Case cases[] = {
      {"composed, bad code inside row 3", true, false, 3 * kSize + 5},
      {"direct, bad code inside row 5", false, false, 5 * kSize + 5},
      {"composed, transparent frame, bad code inside row 2", true, false, 2 * kSize + 6,
       uint8_t{2}},
      {"direct, bad code inside the first row", false, false, 4},
      // Stored rows 0, 4, 2, 6, 1, 3, 5, 7: before stored row 6 (row 5), rows 0 to 4 are whole.
      {"composed, interlaced, bad code in the last pass", true, true, 6 * kSize + 3},
      {"direct, interlaced, bad code in the first pass", false, true, 1 * kSize + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeControl(kSize, kSize);
    control().DelayAnimation(0);
    ASSERT_TRUE(Load(Gif(c)));
    ASSERT_EQ(control().FrameCount(), 2);
    ASSERT_EQ(control().CanvasData().Bitmap != nullptr, c.canvas);
    EXPECT_EQ(control().FrameTable()(2).Height, RowsHeldWhole(c));
    host().Paint();
    control().Action(3);
    ASSERT_EQ(control().CurrentFrame(), 2);
    const std::vector<uint32_t> surface = Snapshot();
    EXPECT_EQ(surface, Expected(c, Px(kBack)));
    EXPECT_EQ(std::count(surface.begin(), surface.end(), Px(kRed)), 0);
  }
}

}  // namespace
}  // namespace render_test
