// Placement of frames: direct drawing scales the offsets with the frame,
// composed drawing does not, and the background ignores the offsets.
#include "anigif/render/placement.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "anigif/render/render_tables.h"
#include "platform/base/runtime_error.h"

namespace anigif {
namespace {

// The offset is added to the frame's position before the factor applies, and the size depends on
// the factor alone. For the second case that gives (20 - 10) x 0.5 = 5 across, while the width
// stays 100 x 0.5 = 50.
TEST(PlacementTest, DirectDrawingScalesTheOffsetWithTheFrame) {
  // OffsetX -10 at factor 0.5 moves the frame 5 pixels left.
  EXPECT_EQ(DirectFrameRect(20, 40, 100, 60, 0, 0, 0.5f, 0.5f), (DrawRect{10, 20, 50, 30}));
  EXPECT_EQ(DirectFrameRect(20, 40, 100, 60, -10, 0, 0.5f, 0.5f), (DrawRect{5, 20, 50, 30}));
  // The vertical axis follows the same order: (40 - 10) x 0.5 = 15.
  EXPECT_EQ(DirectFrameRect(20, 40, 100, 60, 0, -10, 0.5f, 0.5f), (DrawRect{10, 15, 50, 30}));
  // Unscaled, the offset is added as it is.
  EXPECT_EQ(DirectFrameRect(20, 40, 100, 60, -10, 7, 1.0f, 1.0f), (DrawRect{10, 47, 100, 60}));
}

TEST(PlacementTest, DirectDrawingRoundsEachValueOnItsOwn) {
  // 0.75 x 3 = 2.25 -> 2, 0.75 x 5 = 3.75 -> 4; x + cx is not the rounded right edge.
  EXPECT_EQ(DirectFrameRect(3, 2, 5, 2, 0, 0, 0.75f, 0.75f), (DrawRect{2, 2, 4, 2}));
  // Ties to even: 0.5 x 5 = 2.5 -> 2, 0.5 x 7 = 3.5 -> 4.
  EXPECT_EQ(DirectFrameRect(5, 7, 5, 7, 0, 0, 0.5f, 0.5f), (DrawRect{2, 4, 2, 4}));
}

// Here the position passes through untouched and the size arrives already scaled as floats, so
// rounding the size is the remaining work.
TEST(PlacementTest, ComposedDrawingKeepsTheOffsetUnscaled) {
  EXPECT_EQ(ComposedRect(-10, 4, 300.0f, 232.0f), (DrawRect{-10, 4, 300, 232}));
  // Both sizes are ties and go to the even neighbour: 300.5 becomes 300, 231.5 becomes 232.
  EXPECT_EQ(ComposedRect(0, 0, 300.5f, 231.5f), (DrawRect{0, 0, 300, 232}));
}

TEST(PlacementTest, BackgroundIsTheScaledNaturalSizeAtTheOrigin) {
  // The factor is 300/599 in single precision: 599 times it rounds to 300, and 464 times it is
  // about 232.39, which rounds to 232.
  EXPECT_EQ(BackgroundRect(599, 464, 0x1.006d68p-1f, 0x1.006d68p-1f), (DrawRect{0, 0, 300, 232}));
  EXPECT_EQ(BackgroundRect(599, 464, 1.0f, 1.0f), (DrawRect{0, 0, 599, 464}));
  // Zero factors give an empty rectangle instead of an error.
  EXPECT_EQ(BackgroundRect(599, 464, 0.0f, 0.0f), (DrawRect{0, 0, 0, 0}));
}

TEST(PlacementTest, ExtremeOffsetsAreAddedWithoutWrapping) {
  const int32_t maxOffset = std::numeric_limits<int32_t>::max();
  // 0.5 x (2^31 - 1 + 1) = 2^30: no 32-bit wrap of the sum.
  EXPECT_EQ(DirectFrameRect(1, 0, 1, 1, maxOffset, 0, 0.5f, 0.5f).x, 1 << 30);
  // A position that leaves the 32-bit range is the overflow error, never a wrapped value.
  try {
    // 10 + (2^31 - 1) at factor 1 lies past the 32-bit maximum, so the call has to throw; the next
    // line is reached when it does not.
    DirectFrameRect(10, 0, 1, 1, maxOffset, 0, 1.0f, 1.0f);
    ADD_FAILURE() << "no overflow";
  } catch (const vb::RuntimeError& e) {
    EXPECT_EQ(e.Number, vb::kErrOverflow);
  }
}

// Where DirectFrameRect throws, PlacedFrameRect answers with an empty optional, so a caller can
// skip the frame.
TEST(PlacementTest, ARectangleBeyond32BitsCannotBePlaced) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    int32_t left, top, width, height, offsetX, offsetY;
    float scaleX, scaleY;
    // Empty when the position or the size leaves the 32-bit range. The limit applies after
    // scaling: offset 2^30 at factor 2 gives 2^31, one too many, while (1 + 2^31 - 1) x 0.5 = 2^30
    // fits. A width of 65535 x 40000 = 2,621,400,000 does not.
    std::optional<DrawRect> placed;
  } cases[] = {
      {"at the last position", 0, 0, 1, 1, kMax, 0, 1.0f, 1.0f, DrawRect{kMax, 0, 1, 1}},
      {"one past it", 1, 0, 1, 1, kMax, 0, 1.0f, 1.0f, std::nullopt},
      {"one past it downwards", 0, 1, 1, 1, 0, kMax, 1.0f, 1.0f, std::nullopt},
      {"at the first position", 0, 0, 1, 1, kMin, kMin, 1.0f, 1.0f, DrawRect{kMin, kMin, 1, 1}},
      {"scaled past the first", 0, 0, 1, 1, kMin, 0, 2.0f, 2.0f, std::nullopt},
      {"scaled past the last", 0, 0, 1, 1, 0, kMax / 2 + 1, 2.0f, 2.0f, std::nullopt},
      {"scaled back inside", 1, 0, 1, 1, kMax, 0, 0.5f, 0.5f, DrawRect{1 << 30, 0, 0, 0}},
      {"a width past 32 bits", 0, 0, 65535, 1, 0, 0, 40000.0f, 1.0f, std::nullopt},
      {"a height past 32 bits", 0, 0, 1, 65535, 0, 0, 1.0f, 40000.0f, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        PlacedFrameRect(c.left, c.top, c.width, c.height, c.offsetX, c.offsetY, c.scaleX, c.scaleY),
        c.placed);
  }
}

TEST(RenderTablesTest, SlotColoursMaskTablesAndQuads) {
  ColorTableSet set;
  set.GrowTo(1);
  set.Entry(0, 1) = 0x112233;
  set.Entry(1, 1) = 0x445566;
  // Row 256, just after the colour rows 0 to 255, holds the number of colours in the slot.
  set.Entry(256, 1) = 2;
  EXPECT_EQ(render::SlotColorCount(set, 1), 2);
  EXPECT_EQ(render::SlotColorCount(set, 0), 0);
  EXPECT_EQ(render::SlotColorCount(set, 5), 0);  // no such slot
  const render::StripTable t = render::SlotColors(set, 1);
  EXPECT_EQ(t[0], 0x112233);
  EXPECT_EQ(t[1], 0x445566);
  EXPECT_EQ(t[2], 0);
  // A slot that does not exist reads as zeros, matching its count of 0.
  EXPECT_EQ(render::SlotColors(set, 9)[0], 0);

  // The mask table is white at the given index and black at the other 255, so drawing indexed
  // pixels through it separates that one index from the rest.
  const render::StripTable m = render::MaskTable(200);
  for (int e = 0; e < 256; ++e) EXPECT_EQ(m[e], e == 200 ? 0xFFFFFF : 0) << e;

  // The colour is 0x00RRGGBB, so red comes from the high byte; distinct byte values make a swapped
  // channel show up.
  const gdi::RGBQUAD q = render::ToQuad(0x00A1B2C3);
  EXPECT_EQ(q.rgbRed, 0xA1);
  EXPECT_EQ(q.rgbGreen, 0xB2);
  EXPECT_EQ(q.rgbBlue, 0xC3);
  EXPECT_EQ(q.rgbReserved, 0);
}

}  // namespace
}  // namespace anigif
