// Negative extents mirror, also in place inside one bitmap, without touching
// anything outside the mirrored area.
#include <gtest/gtest.h>

#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;
using gdi_test::IndexTable;

struct MirrorCase {
  const char* name;
  int bits;
  int height;  // > 0 bottom-up (as the frame strip), < 0 top-down
  bool flipX, flipY;
};

class InPlaceMirror : public ::testing::TestWithParam<MirrorCase> {};

// A frame in the middle of a wide strip, flipped as the control does it: source at
// the far edge with a negative extent, destination the frame's own area.
TEST_P(InPlaceMirror, FlipsTheFrameAndLeavesItsNeighbours) {
  const MirrorCase c = GetParam();
  const int offset = 7, w = 11, h = 6, stripWidth = offset + w + 5;
  Dib strip(stripWidth, c.height, c.bits, c.bits <= 8 ? IndexTable() : std::vector<uint32_t>{});
  const int stripHeight = strip.height();
  const auto value = [&](int x, int y) {
    const uint32_t v = static_cast<uint32_t>(x * 31 + y * 7 + (x * y) % 5);
    switch (c.bits) {
      case 1:
        return (v >> 2) & 1u;
      case 8:
        return v & 0xFFu;
      default:
        return (v * 0x030507u) & 0xFFFFFFu;
    }
  };
  strip.Paint(value);

  const int sx = c.flipX ? offset + w - 1 : offset, sw = c.flipX ? -w : w;
  const int sy = c.flipY ? h - 1 : 0, sh = c.flipY ? -h : h;
  ASSERT_TRUE(
      gdi::StretchBlt(strip.dc(), offset, 0, w, h, strip.dc(), sx, sy, sw, sh, gdi::SRCCOPY));

  for (int y = 0; y < stripHeight; ++y) {
    for (int x = 0; x < stripWidth; ++x) {
      const bool inFrame = x >= offset && x < offset + w && y < h;
      const int fx = inFrame && c.flipX ? 2 * offset + w - 1 - x : x;
      const int fy = inFrame && c.flipY ? h - 1 - y : y;
      ASSERT_EQ(strip.Get(x, y), value(fx, fy)) << "at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceMirror,
    ::testing::Values(MirrorCase{"h8", 8, 9, true, false}, MirrorCase{"v8", 8, 9, false, true},
                      MirrorCase{"hv8", 8, 9, true, true},
                      MirrorCase{"hv8TopDown", 8, -9, true, true},
                      MirrorCase{"h24", 24, 6, true, false}, MirrorCase{"hv24", 24, 6, true, true},
                      MirrorCase{"hv32", 32, 7, true, true}, MirrorCase{"h1", 1, 6, true, false},
                      MirrorCase{"hv1", 1, 8, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A negative destination extent mirrors too: column j of the run lies at x - j.
TEST(Mirror, NegativeDestinationExtent) {
  Dib src(5, 1, 32);
  src.Paint([](int x, int) { return static_cast<uint32_t>(x + 1); });
  Dib dst(8, 1, 32);
  ASSERT_TRUE(gdi::StretchBlt(dst.dc(), 6, 0, -5, 1, src.dc(), 0, 0, 5, 1, gdi::SRCCOPY));
  const uint32_t expected[8] = {0, 0, 5, 4, 3, 2, 1, 0};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.Get(x, 0), expected[x]) << x;
}

// Mirroring combined with scaling: destination column j reads source step
// nearest(j) counted from the source coordinate leftwards.
TEST(Mirror, ScaledMirrorReadsNearestFromTheFarEdge) {
  Dib src(4, 1, 32);
  src.Paint([](int x, int) { return static_cast<uint32_t>(x + 1); });
  Dib dst(8, 1, 32);
  gdi::SetStretchBltMode(dst.dc(), gdi::COLORONCOLOR);
  ASSERT_TRUE(gdi::StretchBlt(dst.dc(), 0, 0, 8, 1, src.dc(), 3, 0, -4, 1, gdi::SRCCOPY));
  const uint32_t expected[8] = {4, 4, 3, 3, 2, 2, 1, 1};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.Get(x, 0), expected[x]) << x;
}

}  // namespace
