// HALFTONE stretching: area averaging into 24/32 bits that keeps flat colours exact.
#include <gtest/gtest.h>

#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;

struct FlatCase {
  int sw, sh, dw, dh;
};

class HalftoneFlat : public ::testing::TestWithParam<FlatCase> {};

TEST_P(HalftoneFlat, KeepsAFlatColourExactly) {
  const FlatCase c = GetParam();
  const uint32_t colours[] = {0x010203, 0xFFFFFF, 0x7F8081, 0xFE00FD};
  for (int srcBits : {8, 24, 32}) {
    for (int dstBits : {24, 32}) {
      for (uint32_t colour : colours) {
        Dib src(c.sw, c.sh, srcBits,
                srcBits == 8 ? std::vector<uint32_t>{0, colour} : std::vector<uint32_t>{});
        src.Fill(srcBits == 8 ? 1 : colour);
        Dib dst(c.dw, c.dh, dstBits);
        dst.Fill(0x000000);
        gdi::SetStretchBltMode(dst.dc(), gdi::HALFTONE);
        ASSERT_TRUE(
            gdi::StretchBlt(dst.dc(), 0, 0, c.dw, c.dh, src.dc(), 0, 0, c.sw, c.sh, gdi::SRCCOPY));
        for (int y = 0; y < c.dh; ++y)
          for (int x = 0; x < c.dw; ++x)
            ASSERT_EQ(dst.Get(x, y), colour)
                << srcBits << "->" << dstBits << " at " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, HalftoneFlat,
                         ::testing::Values(FlatCase{10, 10, 15, 15},   // 1.5x
                                           FlatCase{100, 30, 37, 11},  // 0.37x
                                           FlatCase{7, 9, 21, 27},     // 3x
                                           FlatCase{33, 17, 4, 3},     // strong shrink
                                           FlatCase{6, 40, 17, 9},     // up in x, down in y
                                           FlatCase{599, 2, 898, 3}));

// Averaging really happens: a shrink of a black/white checkerboard by 2 is grey,
// and fractional coverage weighs the edge pixels.
TEST(Halftone, AveragesTheCoveredSourcePixels) {
  Dib checker(8, 8, 24);
  checker.Paint([](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; });
  Dib half(4, 4, 32);
  gdi::SetStretchBltMode(half.dc(), gdi::HALFTONE);
  ASSERT_TRUE(gdi::StretchBlt(half.dc(), 0, 0, 4, 4, checker.dc(), 0, 0, 8, 8, gdi::SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t v = half.Get(x, y);
      EXPECT_TRUE(v == 0x808080u || v == 0x7F7F7Fu) << std::hex << v;
    }

  // Three source pixels 0, 90, 180 (blue) into two: each covers 1.5 pixels.
  Dib row(3, 1, 32);
  row.Paint([](int x, int) { return static_cast<uint32_t>(90 * x); });
  Dib two(2, 1, 32);
  gdi::SetStretchBltMode(two.dc(), gdi::HALFTONE);
  ASSERT_TRUE(gdi::StretchBlt(two.dc(), 0, 0, 2, 1, row.dc(), 0, 0, 3, 1, gdi::SRCCOPY));
  EXPECT_EQ(two.Get(0, 0), 30u);   // (0 * 1 + 90 * 0.5) / 1.5
  EXPECT_EQ(two.Get(1, 0), 150u);  // (90 * 0.5 + 180 * 1) / 1.5
}

// A mirrored HALFTONE stretch is the mirror image of the plain one.
TEST(Halftone, MirroredSourceGivesTheMirrorImage) {
  Dib src(10, 6, 24);
  src.Paint(
      [](int x, int y) { return static_cast<uint32_t>(x * 0x0A0B0C + y * 0x171513) & 0xFFFFFF; });
  Dib plain(15, 9, 32), mirrored(15, 9, 32);
  gdi::SetStretchBltMode(plain.dc(), gdi::HALFTONE);
  gdi::SetStretchBltMode(mirrored.dc(), gdi::HALFTONE);
  ASSERT_TRUE(gdi::StretchBlt(plain.dc(), 0, 0, 15, 9, src.dc(), 0, 0, 10, 6, gdi::SRCCOPY));
  ASSERT_TRUE(gdi::StretchBlt(mirrored.dc(), 0, 0, 15, 9, src.dc(), 9, 5, -10, -6, gdi::SRCCOPY));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 15; ++x) ASSERT_EQ(mirrored.Get(x, y), plain.Get(14 - x, 8 - y));
}

// Into 8- and 1-bit targets HALFTONE falls back to nearest-neighbour: white,
// black, white, white halved reads pixels 1 and 3 (black, white), where an
// average would give grey and white.
TEST(Halftone, PaletteTargetsUseNearest) {
  Dib src(4, 1, 8, {0x000000, 0xFFFFFF});
  src.Paint([](int x, int) { return x == 1 ? 0u : 1u; });
  for (int bits : {1, 8}) {
    Dib dst(2, 1, bits,
            bits == 8 ? std::vector<uint32_t>{0x000000, 0xFFFFFF, 0x808080}
                      : std::vector<uint32_t>{0x000000, 0xFFFFFF});
    gdi::SetStretchBltMode(dst.dc(), gdi::HALFTONE);
    ASSERT_TRUE(gdi::StretchBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 1, gdi::SRCCOPY));
    EXPECT_EQ(dst.Get(0, 0), 0u) << bits;
    EXPECT_EQ(dst.Get(1, 0), 1u) << bits;
  }
}

// Stretch mode and brush origin calls return the previous values.
TEST(Halftone, ModeAndBrushOriginReturnPreviousValues) {
  Dib d(1, 1, 32);
  EXPECT_EQ(gdi::GetStretchBltMode(d.dc()), gdi::BLACKONWHITE);
  EXPECT_EQ(gdi::SetStretchBltMode(d.dc(), gdi::HALFTONE), gdi::BLACKONWHITE);
  EXPECT_EQ(gdi::SetStretchBltMode(d.dc(), gdi::COLORONCOLOR), gdi::HALFTONE);
  EXPECT_EQ(gdi::SetStretchBltMode(d.dc(), 99), 0);
  EXPECT_EQ(gdi::GetStretchBltMode(d.dc()), gdi::COLORONCOLOR);
  gdi::POINT old{-1, -1};
  EXPECT_TRUE(gdi::SetBrushOrgEx(d.dc(), 3, 4, &old));
  EXPECT_EQ(old.x, 0);
  EXPECT_EQ(old.y, 0);
  EXPECT_TRUE(gdi::SetBrushOrgEx(d.dc(), 0, 0, &old));
  EXPECT_EQ(old.x, 3);
  EXPECT_EQ(old.y, 4);
  EXPECT_TRUE(gdi::SetBrushOrgEx(d.dc(), 1, 1, nullptr));
}

}  // namespace
