// Blits between formats: colour-table mapping, raster operations on pixel values,
// the mask composite, overlapping copies.
#include <gtest/gtest.h>

#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;
using gdi_test::IndexTable;

// Colour of index i in the "real" table loaded after the index table.
uint32_t RealColour(uint32_t i) {
  return ((i * 7) & 0xFF) << 16 | ((255 - i) << 8) | (i ^ 0x5A);
}

std::vector<uint32_t> RealTable() {
  std::vector<uint32_t> t(256);
  for (uint32_t i = 0; i < 256; ++i) t[i] = RealColour(i);
  return t;
}

uint32_t Pattern(int x, int y) {
  return static_cast<uint32_t>((x * 13 + y * 71) & 0xFF);
}

class StripToColour : public ::testing::TestWithParam<int> {};

TEST_P(StripToColour, IndexTableThenRealTableMapThroughTheCurrentTable) {
  Dib strip(40, 3, 8, IndexTable());
  strip.Paint(Pattern);
  Dib target(40, 3, GetParam());

  ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, 40, 3, strip.dc(), 0, 0, gdi::SRCCOPY));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(target.Get(x, y), strip.Get(x, y)) << "index table: colour (0,0,i)";

  strip.SetTable(RealTable());
  ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, 40, 3, strip.dc(), 0, 0, gdi::SRCCOPY));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(target.Get(x, y), RealColour(strip.Get(x, y)));
}

INSTANTIATE_TEST_SUITE_P(Depths, StripToColour, ::testing::Values(24, 32));

// The transparent composite: SRCAND with a mask that is black where the image is
// opaque, then SRCPAINT with an image that is black where it is transparent.
struct CompositeCase {
  const char* name;
  int targetBits;
  bool stretched;  // 2x nearest stretch instead of a plain copy
};

class MaskComposite : public ::testing::TestWithParam<CompositeCase> {};

TEST_P(MaskComposite, KeepsTheTargetUnderWhiteAndShowsTheColourUnderBlack) {
  const CompositeCase c = GetParam();
  const int w = 13, h = 5, scale = c.stretched ? 2 : 1;
  const auto opaque = [](int x, int y) { return (x * 3 + y) % 4 != 0; };
  const auto colour = [](int x, int y) {
    return static_cast<uint32_t>(0x102030 + x * 0x050301 + y * 0x010907) & 0xFFFFFF;
  };
  Dib mask(w, h, 1, {0x000000, 0xFFFFFF});
  mask.Paint([&](int x, int y) { return opaque(x, y) ? 0u : 1u; });
  Dib image(w, h, 24);
  image.Paint([&](int x, int y) { return opaque(x, y) ? colour(x, y) : 0u; });
  Dib target(w * scale, h * scale, c.targetBits);
  const auto background = [](int x, int y) {
    return static_cast<uint32_t>(0xC0FFEE ^ (x * 0x11 + y * 0x1300)) & 0xFFFFFF;
  };
  target.Paint(background);

  gdi::SetStretchBltMode(target.dc(), gdi::COLORONCOLOR);
  if (c.stretched) {
    ASSERT_TRUE(
        gdi::StretchBlt(target.dc(), 0, 0, w * 2, h * 2, mask.dc(), 0, 0, w, h, gdi::SRCAND));
    ASSERT_TRUE(
        gdi::StretchBlt(target.dc(), 0, 0, w * 2, h * 2, image.dc(), 0, 0, w, h, gdi::SRCPAINT));
  } else {
    ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, w, h, mask.dc(), 0, 0, gdi::SRCAND));
    ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, w, h, image.dc(), 0, 0, gdi::SRCPAINT));
  }
  for (int y = 0; y < h * scale; ++y) {
    for (int x = 0; x < w * scale; ++x) {
      const int sx = x / scale, sy = y / scale;
      const uint32_t expected = opaque(sx, sy) ? colour(sx, sy) : background(x, y);
      ASSERT_EQ(target.Get(x, y), expected) << "at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskComposite,
                         ::testing::Values(CompositeCase{"copy32", 32, false},
                                           CompositeCase{"copy24", 24, false},
                                           CompositeCase{"stretch32", 32, true},
                                           CompositeCase{"stretch24", 24, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The painter's way: the same 8-bit strip drawn twice, through a black table with
// the transparent index white (SRCAND), then through the real table with that entry
// black (SRCPAINT).
TEST(MaskComposite, StripThroughMaskTableThenColourTable) {
  const int w = 9, h = 4;
  const uint8_t trans = 7;
  Dib strip(w, h, 8, IndexTable());
  strip.Paint(
      [&](int x, int y) { return (x + y) % 3 == 0 ? trans : static_cast<uint32_t>(x * 20 + y); });
  Dib target(w, h, 32);
  target.Paint([](int x, int y) { return static_cast<uint32_t>(0x808080 + x + 16 * y); });

  std::vector<uint32_t> maskTable(256, 0);
  maskTable[trans] = 0xFFFFFF;
  strip.SetTable(maskTable);
  ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, w, h, strip.dc(), 0, 0, gdi::SRCAND));
  std::vector<uint32_t> colours = RealTable();
  colours[trans] = 0;
  strip.SetTable(colours);
  ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, w, h, strip.dc(), 0, 0, gdi::SRCPAINT));

  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t index = strip.Get(x, y);
      const uint32_t expected = index == trans ? 0x808080 + x + 16 * y : RealColour(index);
      ASSERT_EQ(target.Get(x, y), expected) << x << "," << y;
    }
  }
}

// A 1-bit source maps through its own two colours, into any depth.
TEST(Conversion, OneBitSourceMapsThroughItsTable) {
  Dib mono(10, 2, 1, {0x123456, 0xABCDEF});
  mono.Paint([](int x, int y) { return static_cast<uint32_t>((x + y) & 1); });
  for (int bits : {24, 32}) {
    Dib target(10, 2, bits);
    ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, 10, 2, mono.dc(), 0, 0, gdi::SRCCOPY));
    for (int x = 0; x < 10; ++x)
      for (int y = 0; y < 2; ++y)
        ASSERT_EQ(target.Get(x, y), mono.Get(x, y) ? 0xABCDEFu : 0x123456u) << bits;
  }
}

// Colours into a 1-bit DIB become the nearer of its two table colours.
struct NearerCase {
  uint32_t colour0, colour1, source;
  uint32_t expected;
};

class OneBitTarget : public ::testing::TestWithParam<NearerCase> {};

TEST_P(OneBitTarget, PicksTheNearerTableColour) {
  const NearerCase c = GetParam();
  for (int sourceBits : {8, 24, 32}) {
    Dib source(3, 1, sourceBits,
               sourceBits == 8 ? std::vector<uint32_t>{c.source} : std::vector<uint32_t>{});
    if (sourceBits != 8) source.Fill(c.source);
    Dib target(3, 1, 1, {c.colour0, c.colour1});
    target.Fill(1 - c.expected);
    ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, 3, 1, source.dc(), 0, 0, gdi::SRCCOPY));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target.Get(x, 0), c.expected) << sourceBits;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneBitTarget,
    ::testing::Values(NearerCase{0x000000, 0xFFFFFF, 0x000000, 0},
                      NearerCase{0x000000, 0xFFFFFF, 0xFFFFFF, 1},
                      NearerCase{0x000000, 0xFFFFFF, 0x7F7F7F, 0},  // just below the middle
                      NearerCase{0x000000, 0xFFFFFF, 0x808080, 1},  // just above
                      NearerCase{0x000000, 0xFFFFFF, 0xFF0000, 0},  // pure red: 1 of 3 bright
                      NearerCase{0x000000, 0xFFFFFF, 0xFFFF00, 1},
                      NearerCase{0xFF0000, 0x0000FF, 0xC00040, 0},  // a non-grey table
                      NearerCase{0xFF0000, 0x0000FF, 0x2000E0, 1},
                      NearerCase{0xFFFFFF, 0x000000, 0xF0F0F0, 0}));  // white first

// Colours into an 8-bit DIB become the index of the nearest table colour, an
// exact match first; raw indexes are copied between DIBs with the same table.
TEST(Conversion, IntoEightBitsNearestOrRawIndexes) {
  const std::vector<uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x00FF00};
  Dib target(6, 1, 8, table);
  Dib colours(6, 1, 32);
  const uint32_t in[6] = {0x0000FF, 0xF01010, 0x00FF00, 0x202020, 0xEEEEEE, 0x0010F0};
  for (int x = 0; x < 6; ++x) colours.Set(x, 0, in[x]);
  ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, 6, 1, colours.dc(), 0, 0, gdi::SRCCOPY));
  const uint32_t expected[6] = {3, 1, 2, 0, 4, 3};  // 0x00FF00 matches entry 2 before 5
  for (int x = 0; x < 6; ++x) EXPECT_EQ(target.Get(x, 0), expected[x]) << x;

  // Same table: indexes as they stand, even the duplicate colour's.
  Dib same(6, 1, 8, table);
  same.Paint([](int x, int) { return x == 0 ? 5u : static_cast<uint32_t>(x); });
  ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, 6, 1, same.dc(), 0, 0, gdi::SRCCOPY));
  for (int x = 0; x < 6; ++x) EXPECT_EQ(target.Get(x, 0), same.Get(x, 0));

  // Another table: each index goes to the index of its colour in the target.
  Dib other(4, 1, 8, {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000});
  other.Paint([](int x, int) { return static_cast<uint32_t>(x); });
  ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, 4, 1, other.dc(), 0, 0, gdi::SRCCOPY));
  const uint32_t translated[4] = {4, 3, 2, 1};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(target.Get(x, 0), translated[x]) << x;
}

// Raster operations act on the destination's pixel values: indexes in 8 bits.
TEST(RasterOps, CombineDestinationPixelValues) {
  struct Case {
    gdi::DWORD rop;
    uint32_t expected8, expected32;
  } cases[] = {{gdi::SRCCOPY, 0x0C, 0x0C0C0C},
               {gdi::SRCAND, 0x08, 0x080808},
               {gdi::SRCPAINT, 0x0E, 0x0E0E0E}};
  for (const Case& c : cases) {
    Dib src8(2, 1, 8, IndexTable());
    src8.Fill(0x0C);
    Dib dst8(2, 1, 8, IndexTable());
    dst8.Fill(0x0A);
    ASSERT_TRUE(gdi::BitBlt(dst8.dc(), 0, 0, 2, 1, src8.dc(), 0, 0, c.rop));
    EXPECT_EQ(dst8.Get(1, 0), c.expected8);

    Dib src32(2, 1, 32);
    src32.Fill(0x0C0C0C);
    Dib dst32(2, 1, 32);
    dst32.Fill(0x0A0A0A);
    ASSERT_TRUE(gdi::BitBlt(dst32.dc(), 0, 0, 2, 1, src32.dc(), 0, 0, c.rop));
    EXPECT_EQ(dst32.Get(1, 0), c.expected32);
  }
  Dib a(1, 1, 32), b(1, 1, 32);
  EXPECT_FALSE(gdi::BitBlt(a.dc(), 0, 0, 1, 1, b.dc(), 0, 0, 0x00660046)) << "unsupported rop";
}

// 32-bit pixels are B, G, R, X and every blit writes X as 0.
TEST(RasterOps, ThirtyTwoBitPixelsGetXZero) {
  for (gdi::DWORD rop : {gdi::SRCCOPY, gdi::SRCAND, gdi::SRCPAINT}) {
    Dib src(3, 1, 32);
    src.Fill(0xAB112233);
    Dib dst(3, 1, 32);
    dst.Fill(0xFF445566);
    ASSERT_TRUE(gdi::BitBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, rop));
    EXPECT_EQ(dst.Get(0, 0) >> 24, 0u) << std::hex << rop;
    EXPECT_EQ(dst.Row(0)[3], 0);
  }
}

// Source and target in the same bitmap, overlapping: the source area is read as
// it was before the blit, in every direction.
TEST(Overlap, SameBitmapCopiesTheSourceAreaFirst) {
  struct Case {
    int dx, dy;
  } cases[] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, 2}, {-1, -1}};
  for (int bits : {1, 8, 24, 32}) {
    for (const Case& c : cases) {
      Dib dib(16, 8, bits, bits <= 8 ? IndexTable() : std::vector<uint32_t>{});
      const auto value = [&](int x, int y) {
        const uint32_t v = static_cast<uint32_t>(x * 17 + y * 5 + 1);
        return bits == 1 ? (v >> 1) & 1 : bits == 8 ? v & 0xFF : v * 0x010203 & 0xFFFFFF;
      };
      dib.Paint(value);
      ASSERT_TRUE(gdi::BitBlt(dib.dc(), 4 + c.dx, 2 + c.dy, 8, 4, dib.dc(), 4, 2, gdi::SRCCOPY));
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
          const bool inside = x >= 4 + c.dx && x < 12 + c.dx && y >= 2 + c.dy && y < 6 + c.dy;
          const uint32_t expected = inside ? value(x - c.dx, y - c.dy) : value(x, y);
          ASSERT_EQ(dib.Get(x, y), expected)
              << bits << " bits, shift " << c.dx << "," << c.dy << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
