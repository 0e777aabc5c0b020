// HALFTONE stretching: area averaging into 24/32 bits that keeps flat colours exact.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;

// Checks HALFTONE through StretchBlt alone: flat colours, hand-computed averages, a floating-point
// box filter, mirroring and the nearest-neighbour fallback for palette targets, then the device
// context state itself. The stretching tests paint a source, select HALFTONE on the target's
// device context, stretch, and read the target back pixel by pixel. The mode belongs to the
// target's context, so it has to be set on each new target before its StretchBlt.
struct FlatCase {
  int sw, sh, dw, dh;
};

class HalftoneFlat : public ::testing::TestWithParam<FlatCase> {};

TEST_P(HalftoneFlat, KeepsAFlatColourExactly) {
  const FlatCase c = GetParam();
  // Very low levels would show a lost fraction, and 0xFFFFFF and 0xFE would show a sum running
  // past the top of its channel. None of them is black, so a pixel left undrawn on the black
  // target fails too.
  const uint32_t colours[] = {0x010203, 0xFFFFFF, 0x7F8081, 0xFE00FD};
  for (int srcBits : {8, 24, 32}) {
    for (int dstBits : {24, 32}) {
      for (uint32_t colour : colours) {
        // An 8-bit source holds the colour in entry 1 and is filled with that index; the deeper
        // ones are filled with the colour directly.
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
      // Each target pixel covers two black and two white pixels, a mean of 510 / 4 = 127.5, so
      // rounding either way is accepted.
      EXPECT_TRUE(v == 0x808080u || v == 0x7F7F7Fu) << std::hex << v;
    }

  // Three source pixels 0, 90, 180 (blue) into two: each covers 1.5 pixels.
  Dib row(3, 1, 32);
  // At most 180, so the values stay within the blue byte. The two means are whole numbers, which
  // allows an exact comparison.
  row.Paint([](int x, int) { return static_cast<uint32_t>(90 * x); });
  Dib two(2, 1, 32);
  gdi::SetStretchBltMode(two.dc(), gdi::HALFTONE);
  ASSERT_TRUE(gdi::StretchBlt(two.dc(), 0, 0, 2, 1, row.dc(), 0, 0, 3, 1, gdi::SRCCOPY));
  EXPECT_EQ(two.Get(0, 0), 30u);   // (0 * 1 + 90 * 0.5) / 1.5
  EXPECT_EQ(two.Get(1, 0), 150u);  // (90 * 0.5 + 180 * 1) / 1.5
}

// Against a box filter computed in floating point: each destination pixel is the
// coverage-weighted mean of the existing source pixels under it (within 1 level).
struct BoxCase {
  // sw and sh are the bitmap's size, while cxs and cys are the requested extents and set the
  // scale. The rectangle may overhang the bitmap: -3 with extent 14 asks for columns -3 to 10.
  int sw, sh, xs, ys, cxs, cys, dw, dh;
};

class HalftoneBox : public ::testing::TestWithParam<BoxCase> {};

// Length, in source pixels, of the overlap between destination step j, scaled to the source, and
// source step k, where d destination steps span s source steps. With d = 2 and s = 3, step 0 spans
// 0 to 1.5 and overlaps source step 1 by 0.5. Converting j to double first avoids an integer
// division, and a negative length means no overlap.
double Coverage(int64_t j, int64_t k, int64_t d, int64_t s) {
  const double lo = std::max(double(j) * s / d, double(k)),
               hi = std::min(double(j + 1) * s / d, double(k + 1));
  return std::max(0.0, hi - lo);
}

TEST_P(HalftoneBox, MatchesACoverageWeightedMean) {
  const BoxCase c = GetParam();
  Dib src(c.sw, c.sh, 32);
  // Serves both to paint the source and to compute the expected mean. It is only called for
  // coordinates inside the bitmap, so the remainders are never negative.
  const auto colour = [](int x, int y) {
    return static_cast<uint32_t>((x * 37 + y * 3) % 256) << 16 |
           static_cast<uint32_t>((y * 29) % 256) << 8 |
           static_cast<uint32_t>((x * x + 5 * y) % 256);
  };
  src.Paint(colour);
  Dib dst(c.dw, c.dh, 24);
  gdi::SetStretchBltMode(dst.dc(), gdi::HALFTONE);
  ASSERT_TRUE(gdi::StretchBlt(dst.dc(), 0, 0, c.dw, c.dh, src.dc(), c.xs, c.ys, c.cxs, c.cys,
                              gdi::SRCCOPY));
  // Here j is the target row and i the column; k and l count source rows and columns from the
  // rectangle's corner.
  for (int j = 0; j < c.dh; ++j) {
    for (int i = 0; i < c.dw; ++i) {
      double sum[3] = {0, 0, 0}, weight = 0;
      for (int k = 0; k < c.cys; ++k) {
        for (int l = 0; l < c.cxs; ++l) {
          const int x = c.xs + l, y = c.ys + k;
          // Missing pixels add neither colour nor weight. With 14 columns from -3 into 9, target
          // column 1 spans steps 1.56 to 3.11, of which only a 0.11 wide strip of column 0 exists;
          // dividing by that weight gives column 0 at full strength instead of a darkened edge.
          if (x < 0 || y < 0 || x >= c.sw || y >= c.sh) continue;
          const double w = Coverage(i, l, c.dw, c.cxs) * Coverage(j, k, c.dh, c.cys);
          if (w == 0) continue;
          for (int ch = 0; ch < 3; ++ch) sum[ch] += w * ((colour(x, y) >> (8 * ch)) & 0xFF);
          weight += w;
        }
      }
      const uint32_t got = dst.Get(i, j);
      // The target is not filled beforehand, so this relies on a new Dib reading as zero and on
      // the stretch leaving such pixels alone.
      if (weight == 0) {
        EXPECT_EQ(got, 0u) << "nothing under " << i << "," << j;
        continue;
      }
      for (int ch = 0; ch < 3; ++ch) {
        const double want = sum[ch] / weight;
        ASSERT_NEAR(double((got >> (8 * ch)) & 0xFF), want, 1.0)
            << "channel " << ch << " at " << i << "," << j;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, HalftoneBox,
                         ::testing::Values(BoxCase{10, 7, 0, 0, 10, 7, 15, 11},      // 1.5x
                                           BoxCase{100, 30, 0, 0, 100, 30, 37, 11},  // 0.37x
                                           BoxCase{33, 17, 0, 0, 33, 17, 4, 3},      // wide boxes
                                           BoxCase{5, 5, 0, 0, 5, 5, 23, 2},         // up and down
                                           BoxCase{12, 9, -3, 2, 14, 9, 9, 5},  // source clipped
                                           BoxCase{12, 9, 4, -2, 11, 14, 17, 20}));

// A mirrored HALFTONE stretch is the mirror image of the plain one.
TEST(Halftone, MirroredSourceGivesTheMirrorImage) {
  Dib src(10, 6, 24);
  // No channel exceeds 205 over the 10 x 6 pixels, so nothing carries into the next one and each
  // is a plain gradient without symmetry that could hide a missing flip.
  src.Paint(
      [](int x, int y) { return static_cast<uint32_t>(x * 0x0A0B0C + y * 0x171513) & 0xFFFFFF; });
  Dib plain(15, 9, 32), mirrored(15, 9, 32);
  gdi::SetStretchBltMode(plain.dc(), gdi::HALFTONE);
  gdi::SetStretchBltMode(mirrored.dc(), gdi::HALFTONE);
  ASSERT_TRUE(gdi::StretchBlt(plain.dc(), 0, 0, 15, 9, src.dc(), 0, 0, 10, 6, gdi::SRCCOPY));
  // Starts at the last source pixel (9, 5) and runs back to (0, 0). Exact equality below also
  // requires the weights to come out the same from either end.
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
  // The 8-bit table includes a grey, so an averaged first pixel would have an entry to match;
  // getting index 0 there shows that a single source pixel was read.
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
  // An unknown mode returns 0 and leaves the current one in place, as the next line confirms.
  EXPECT_EQ(gdi::SetStretchBltMode(d.dc(), 99), 0);
  EXPECT_EQ(gdi::GetStretchBltMode(d.dc()), gdi::COLORONCOLOR);
  // Starts at -1 so that the zeros checked below must have been written by the call.
  gdi::POINT old{-1, -1};
  EXPECT_TRUE(gdi::SetBrushOrgEx(d.dc(), 3, 4, &old));
  EXPECT_EQ(old.x, 0);
  EXPECT_EQ(old.y, 0);
  EXPECT_TRUE(gdi::SetBrushOrgEx(d.dc(), 0, 0, &old));
  EXPECT_EQ(old.x, 3);
  EXPECT_EQ(old.y, 4);
  // The previous origin is optional: a null pointer still succeeds.
  EXPECT_TRUE(gdi::SetBrushOrgEx(d.dc(), 1, 1, nullptr));
}

}  // namespace
