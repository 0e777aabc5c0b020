// Frames whose image data is cut off or breaks part way, as a viewer sees
// them: the rows that decoded are drawn, the rest of the frame's rectangle shows
// what lay beneath it, and a frame of which nothing decodes is not drawn. Never
// a block of colour index 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/anigif/render/render_fixture.h"

namespace render_test {
namespace {

using testsupport::GcePacked;
using testsupport::GifBuilder;
using testsupport::ImageSpec;

constexpr Rgb kRed{255, 0, 0};  // colour 0: what a damaged frame must never paint
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
const std::vector<Rgb> kTable{kRed, kGreen, kBlue, kYellow};
constexpr int kSize = 8;

// Indexes 1..3 only, so that colour 0 showing anywhere is a fault.
uint8_t PatternAt(int x, int y) {
  return static_cast<uint8_t>(1 + (x + 2 * y) % 3);
}

struct Case {
  std::string name;
  bool canvas;      // frame 1 stays under frame 2 (disposal 1), else every frame disposal 2
  bool interlaced;  // frame 2's rows are stored in interlace order
  int pixelsKept;   // of frame 2's 64, before its data ends
  std::optional<uint8_t> transparent;
  bool mirrorVertically = false;
};

// Rows of frame 2 from the top that the data holds: of an interlaced image the
// rows above the first one that never arrived.
int ShownRows(const Case& c) {
  const int stored = c.pixelsKept / kSize;
  if (!c.interlaced) return stored;
  const std::vector<int> order = testsupport::InterlaceRowOrder(kSize);
  const std::set<int> arrived(order.begin(), order.begin() + stored);
  int y = 0;
  while (y < kSize && arrived.count(y) != 0) ++y;
  return y;
}

std::vector<uint8_t> Gif(const Case& c) {
  GifBuilder g;
  g.Header(kSize, kSize, kTable);
  const int disposal = c.canvas ? 1 : 2;
  g.Control(disposal, 10).SolidImage(0, 0, kSize, kSize, 1);
  // Frame 2's pixels in the order the data stores them, cut after pixelsKept:
  // the end-of-information code then comes early.
  std::vector<uint8_t> stored;
  const std::vector<int> rows = c.interlaced ? testsupport::InterlaceRowOrder(kSize) : [] {
    std::vector<int> r(kSize);
    for (int y = 0; y < kSize; ++y) r[y] = y;
    return r;
  }();
  for (const int y : rows)
    for (int x = 0; x < kSize; ++x) stored.push_back(PatternAt(x, y));
  stored.resize(static_cast<size_t>(c.pixelsKept));
  ImageSpec broken;
  broken.width = broken.height = kSize;
  broken.interlaced = c.interlaced;
  broken.minCodeSize = 2;
  broken.rawData = testsupport::LzwEncode(stored, 2);
  g.Control(disposal, 10, c.transparent).Image(broken).Trailer();
  return g.Bytes();
}

std::vector<uint32_t> Expected(const Case& c, uint32_t back) {
  const uint32_t beneath = c.canvas ? Px(kGreen) : back;
  std::vector<uint32_t> out(kSize * kSize, beneath);
  const int shown = ShownRows(c);
  for (int y = 0; y < shown; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint8_t index = PatternAt(x, y);
      if (c.transparent == index) continue;
      const int row = c.mirrorVertically ? kSize - 1 - y : y;
      out[static_cast<size_t>(row * kSize + x)] = Px(kTable[index]);
    }
  }
  return out;
}

class DamagedFrameTest : public RenderFixture {};

TEST_F(DamagedFrameTest, DecodedRowsShowAndTheRestShowsWhatLayBeneath) {
  const Case cases[] = {
      {"composed, cut inside row 3", true, false, 3 * kSize + 5, std::nullopt},
      {"composed, cut at a row boundary", true, false, 5 * kSize, std::nullopt},
      {"composed, transparent frame cut inside row 2", true, false, 2 * kSize + 1, uint8_t{2}},
      {"composed, nothing decodes", true, false, 4, std::nullopt},
      {"composed, no pixel at all", true, false, 0, std::nullopt},
      {"composed, whole frame", true, false, kSize * kSize, std::nullopt},
      {"direct, cut inside row 6", false, false, 6 * kSize + 7, std::nullopt},
      {"direct, nothing decodes", false, false, 7, std::nullopt},
      {"direct, cut inside row 4, mirrored top to bottom", false, false, 4 * kSize + 2,
       std::nullopt, true},
      // Stored rows 0, 4, 2, 6, 1, 3, 5, 7: after six, rows 0 to 2 are whole.
      {"interlaced, cut in the last pass", true, true, 6 * kSize + 3, std::nullopt},
      {"interlaced, cut in the second pass", true, true, 1 * kSize + 4, std::nullopt},
      {"interlaced, cut before the first row", false, true, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeControl(kSize, kSize);
    control().DelayAnimation(0);
    ASSERT_TRUE(Load(Gif(c)));
    ASSERT_EQ(control().FrameCount(), 2);
    ASSERT_EQ(control().CanvasData().Bitmap != nullptr, c.canvas);
    EXPECT_EQ(control().FrameTable()(2).Height, ShownRows(c));
    if (c.mirrorVertically) control().Mirrored(2);
    host().Paint();
    control().Action(3);
    ASSERT_EQ(control().CurrentFrame(), 2);
    const std::vector<uint32_t> surface = Snapshot();
    EXPECT_EQ(surface, Expected(c, Px(kBack)));
    EXPECT_EQ(std::count(surface.begin(), surface.end(), Px(kRed)), 0);
  }
}

TEST_F(DamagedFrameTest, AStreamCutOffInsideTheLastImageShowsItsDecodedRowsOverTheFrameBefore) {
  // The stream simply ends inside frame 2's data, sub-block and all.
  Case whole{"whole", true, false, kSize * kSize, std::nullopt};
  const std::vector<uint8_t> bytes = Gif(whole);
  const size_t dataStart = bytes.size() - 1 /* trailer */ - 1 /* terminator */ -
                           testsupport::LzwEncode(std::vector<uint8_t>(64, 1), 2).size();
  bool partial = false;
  for (size_t cut = dataStart + 1; cut + 1 < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    MakeControl(kSize, kSize);
    control().DelayAnimation(0);
    ASSERT_TRUE(Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)));
    ASSERT_EQ(control().FrameCount(), 2);
    host().Paint();
    control().Action(3);
    const int shown = control().FrameTable()(2).Height;
    partial = partial || (shown > 0 && shown < kSize);
    const std::vector<uint32_t> surface = Snapshot();
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const uint32_t want = y < shown ? Px(kTable[PatternAt(x, y)]) : Px(kGreen);
        EXPECT_EQ(surface[static_cast<size_t>(y * kSize + x)], want) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(partial);
}

TEST_F(DamagedFrameTest, ADamagedFirstFrameShowsItsRowsBeforeAndAfterTheDeferredBuild) {
  // Frame 1 is built alone first (DelayAnimation 1), painted, and the other
  // frames follow from the deferred-build timer: frame 1 keeps its decoded rows.
  const std::vector<uint8_t> pattern = [] {
    std::vector<uint8_t> p;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) p.push_back(PatternAt(x, y));
    return p;
  }();
  GifBuilder g;
  g.Header(kSize, kSize, kTable);
  ImageSpec cut;
  cut.width = cut.height = kSize;
  cut.minCodeSize = 2;
  cut.rawData = testsupport::LzwEncode(
      std::vector<uint8_t>(pattern.begin(), pattern.begin() + 3 * kSize + 4), 2);
  g.Control(2, 10).Image(cut);
  g.Control(2, 10).SolidImage(0, 0, kSize, kSize, 2).Trailer();
  MakeControl(kSize, kSize);
  control().DelayAnimation(1);
  ASSERT_TRUE(Load(g.Bytes()));
  ASSERT_EQ(control().BuiltFrames(), 1);
  auto expectFrameOne = [&] {
    const std::vector<uint32_t> surface = Snapshot();
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const uint32_t want = y < 3 ? Px(kTable[PatternAt(x, y)]) : Px(kBack);
        EXPECT_EQ(surface[static_cast<size_t>(y * kSize + x)], want) << x << "," << y;
      }
    }
  };
  host().Paint();
  expectFrameOne();
  loop_.Advance(25);  // the deferred build
  ASSERT_EQ(control().BuiltFrames(), 2);
  EXPECT_EQ(control().FrameTable()(1).Height, 3);
  control().Action(4);  // back to frame 1
  ASSERT_EQ(control().CurrentFrame(), 1);
  host().Paint();
  expectFrameOne();
}

}  // namespace
}  // namespace render_test
