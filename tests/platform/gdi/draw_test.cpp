// FillRect, Rectangle with pens and brushes, system colours.
#include <gtest/gtest.h>

#include <climits>

#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;
using gdi_test::Obj;

// Exercises fills, outlined rectangles and system colours by painting a small Dib and comparing
// its pixels with an expectation computed separately in the test. Surfaces are often filled first
// with this paper colour, which no pen or brush here uses, so an untouched pixel can be told from
// a painted one. Colours given to pens and brushes are 0x00BBGGRR while pixels read back as
// 0xRRGGBB, so red goes in as 0x0000FF and comes out as 0xFF0000. Pens and brushes created by a
// test are deselected before they are deleted.
constexpr uint32_t kPaper = 0x00FEDCBA;

TEST(FillRect, ClippedAndRightBottomExclusive) {
  struct Case {
    // Includes an empty rectangle, one with left beyond right and one wholly off the surface; all
    // three must paint nothing and still return success.
    gdi::RECT r;
  } cases[] = {{{1, 1, 4, 3}}, {{-3, -2, 2, 1}},     {{5, 3, 20, 20}}, {{3, 3, 3, 5}},
               {{4, 1, 2, 3}}, {{-10, -10, 50, 50}}, {{8, 0, 12, 2}}};
  for (int bits : {1, 8, 24, 32}) {
    for (const Case& c : cases) {
      Dib dib(7, 5, bits, {0x000000, 0x3366CC});
      dib.Fill(0);
      // This is the colour 0x3366CC with its bytes reversed, equal to entry 1 of the table, so the
      // 1-bit and 8-bit surfaces must receive index 1.
      gdi::HBRUSH brush = gdi::CreateSolidBrush(0x00CC6633);  // 0x00BBGGRR
      ASSERT_NE(gdi::FillRect(dib.dc(), &c.r, brush), 0);
      EXPECT_TRUE(gdi::DeleteObject(Obj(brush)));
      const uint32_t painted = bits <= 8 ? 1u : 0x3366CCu;
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
          // Clipping falls out of testing only pixels that exist: {-3, -2, 2, 1} leaves columns 0
          // and 1 of row 0, and {5, 3, 20, 20} leaves columns 5 and 6 of rows 3 and 4.
          const bool inside = x >= c.r.left && x < c.r.right && y >= c.r.top && y < c.r.bottom;
          ASSERT_EQ(dib.Get(x, y), inside ? painted : 0u) << bits << " bits at " << x << "," << y;
        }
    }
  }
}

TEST(FillRect, StockAndHollowBrushesAndBadArguments) {
  Dib dib(3, 3, 32);
  gdi::RECT r;
  ASSERT_TRUE(gdi::SetRect(&r, 0, 0, 3, 3));
  EXPECT_EQ(r.right, 3);
  const struct {
    int stock;
    uint32_t colour;
  } stock[] = {{gdi::WHITE_BRUSH, 0xFFFFFF},
               {gdi::LTGRAY_BRUSH, 0xC0C0C0},
               {gdi::GRAY_BRUSH, 0x808080},
               {gdi::DKGRAY_BRUSH, 0x404040},
               {gdi::BLACK_BRUSH, 0x000000}};
  for (const auto& s : stock) {
    ASSERT_NE(
        gdi::FillRect(dib.dc(), &r, reinterpret_cast<gdi::HBRUSH>(gdi::GetStockObject(s.stock))),
        0);
    EXPECT_EQ(dib.Get(1, 1), s.colour);
  }
  // Repainted so that a hollow brush, which succeeds without drawing, can be seen to leave the
  // pixels alone. An unknown brush handle must instead return 0.
  dib.Fill(kPaper);
  EXPECT_NE(gdi::FillRect(dib.dc(), &r,
                          reinterpret_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::NULL_BRUSH))),
            0);
  EXPECT_EQ(dib.Get(1, 1), kPaper);
  int notAnObject = 0;
  EXPECT_EQ(gdi::FillRect(dib.dc(), &r, reinterpret_cast<gdi::HBRUSH>(&notAnObject)), 0);
  EXPECT_EQ(gdi::FillRect(dib.dc(), nullptr,
                          reinterpret_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH))),
            0);
  EXPECT_FALSE(gdi::SetRect(nullptr, 0, 0, 1, 1));
}

// The outline's pixels in drawing order: clockwise from the top-left corner.
std::vector<std::pair<int, int>> Perimeter(int l, int t, int r, int b) {
  // Each side skips the corner already listed by the one before. For 2, 1, 11, 8 that gives 9 + 6
  // + 8 + 5 = 28 distinct pixels. A single row or column would be listed twice, so callers need at
  // least two of each.
  std::vector<std::pair<int, int>> p;
  for (int x = l; x < r; ++x) p.push_back({x, t});
  for (int y = t + 1; y < b; ++y) p.push_back({r - 1, y});
  for (int x = r - 2; x >= l; --x) p.push_back({x, b - 1});
  for (int y = b - 2; y > t; --y) p.push_back({l, y});
  return p;
}

struct RectangleCase {
  // Also becomes the suffix of the generated test name, so it has to be unique and free of spaces
  // and punctuation.
  const char* name;
  int penStyle;
  bool nullBrush;
};

class RectangleDraw : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleDraw, OutlineWithThePenInteriorWithTheBrush) {
  const RectangleCase c = GetParam();
  const int l = 2, t = 1, r = 11, b = 8;
  Dib dib(14, 10, 32);
  dib.Fill(kPaper);
  gdi::HPEN pen = gdi::CreatePen(c.penStyle, 1, 0x000000FF);  // red
  gdi::HBRUSH brush = gdi::CreateSolidBrush(0x0000FF00);      // green
  gdi::HGDIOBJ oldPen = gdi::SelectObject(dib.dc(), Obj(pen));
  // With nullBrush set the green brush is created but never selected, so green on the surface
  // would be an error.
  gdi::HGDIOBJ oldBrush =
      gdi::SelectObject(dib.dc(), c.nullBrush ? gdi::GetStockObject(gdi::NULL_BRUSH) : Obj(brush));
  ASSERT_TRUE(gdi::Rectangle(dib.dc(), l, t, r, b));
  gdi::SelectObject(dib.dc(), oldPen);
  gdi::SelectObject(dib.dc(), oldBrush);
  EXPECT_TRUE(gdi::DeleteObject(Obj(pen)));
  EXPECT_TRUE(gdi::DeleteObject(Obj(brush)));

  const auto perimeter = Perimeter(l, t, r, b);
  const uint32_t interior = c.nullBrush ? kPaper : 0x00FF00u;
  for (size_t n = 0; n < perimeter.size(); ++n) {
    const auto [x, y] = perimeter[n];
    // Dots follow the walk without restarting at corners: the top-right corner is pixel 8 and is
    // drawn, the one below it is pixel 9 and is not. The gaps keep the paper colour even when a
    // brush is selected.
    const bool on = c.penStyle == gdi::PS_SOLID || (c.penStyle == gdi::PS_DOT && n % 2 == 0);
    // Without a pen the brush covers all but the right column and bottom row.
    const uint32_t off = c.penStyle == gdi::PS_NULL && x < r - 1 && y < b - 1 ? interior : kPaper;
    EXPECT_EQ(dib.Get(x, y), on ? 0xFF0000u : off) << "outline pixel " << n;
  }
  // Outline pixels match neither branch, because the walk above has already checked them.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 14; ++x) {
      if (x < l || x >= r || y < t || y >= b) {
        ASSERT_EQ(dib.Get(x, y), kPaper) << "outside at " << x << "," << y;
      } else if (x > l && x < r - 1 && y > t && y < b - 1) {
        ASSERT_EQ(dib.Get(x, y), interior) << "inside at " << x << "," << y;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RectangleDraw,
                         ::testing::Values(RectangleCase{"solid", gdi::PS_SOLID, false},
                                           RectangleCase{"dotted", gdi::PS_DOT, false},
                                           RectangleCase{"dottedNullBrush", gdi::PS_DOT, true},
                                           RectangleCase{"nullPen", gdi::PS_NULL, false},
                                           RectangleCase{"nullPenNullBrush", gdi::PS_NULL, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A rectangle larger than the surface: the visible part of its outline is drawn,
// nothing outside the bitmap is touched (run under ASan).
TEST(RectangleDraw, ClippedToTheBitmap) {
  Dib dib(4, 3, 8, {0x000000, 0xFFFFFF});
  ASSERT_TRUE(gdi::Rectangle(dib.dc(), -2, 0, 4, 50));  // default black pen, white brush
  // The right edge lies in column 3 and is visible; the left edge at -2 and the bottom edge at 49
  // are cut off. Column 1 is therefore black only in the top row and white, index 1, below it.
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(dib.Get(3, y), 0u) << "right edge";
    EXPECT_EQ(dib.Get(1, y), y == 0 ? 0u : 1u);
  }
  EXPECT_TRUE(gdi::Rectangle(dib.dc(), 0, 0, 0, 0));
  int notAnObject = 0;
  EXPECT_FALSE(gdi::Rectangle(reinterpret_cast<gdi::HDC>(&notAnObject), 0, 0, 1, 1));
}

// Coordinates at the ends of the int range: no overflow, and only the visible
// part of the outline is walked (the whole perimeter would be 2^33 pixels).
TEST(RectangleDraw, HugeDottedRectangleKeepsItsPattern) {
  Dib dib(5, 3, 32);
  dib.Fill(kPaper);
  gdi::HPEN pen = gdi::CreatePen(gdi::PS_DOT, 1, 0);
  gdi::HGDIOBJ oldPen = gdi::SelectObject(dib.dc(), Obj(pen));
  gdi::HGDIOBJ oldBrush = gdi::SelectObject(dib.dc(), gdi::GetStockObject(gdi::NULL_BRUSH));
  // The outline is 2^32 - 1 pixels wide, so its bottom-right corner is pixel 2^32, an even number
  // at an even x. On the bottom edge x = 0 is pixel 6442450942, beyond 32 bits. The height of 3
  // matters: one more row would swap dots and gaps there.
  ASSERT_TRUE(gdi::Rectangle(dib.dc(), INT_MIN, 0, INT_MAX, 3));
  gdi::SelectObject(dib.dc(), oldPen);
  gdi::SelectObject(dib.dc(), oldBrush);
  EXPECT_TRUE(gdi::DeleteObject(Obj(pen)));
  // Pixel n of the top edge is at x = INT_MIN + n, so even x are dots; the bottom
  // edge runs back from the right and keeps the same parity.
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(dib.Get(x, 0), x % 2 == 0 ? 0u : kPaper) << x;
    EXPECT_EQ(dib.Get(x, 1), kPaper) << x;
    EXPECT_EQ(dib.Get(x, 2), x % 2 == 0 ? 0u : kPaper) << x;
  }
}

TEST(RectangleDraw, WidePenDrawsASolidFrameInside) {
  Dib dib(10, 8, 32);
  dib.Fill(kPaper);
  gdi::HPEN pen = gdi::CreatePen(gdi::PS_DOT, 2, 0x0000FF);
  gdi::HGDIOBJ oldPen = gdi::SelectObject(dib.dc(), Obj(pen));
  ASSERT_TRUE(gdi::Rectangle(dib.dc(), 1, 1, 9, 7));  // white stock brush inside
  gdi::SelectObject(dib.dc(), oldPen);
  EXPECT_TRUE(gdi::DeleteObject(Obj(pen)));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool outside = x < 1 || x >= 9 || y < 1 || y >= 7;
      // Two pixels on each side belong to the pen: columns 1, 2, 7 and 8 and rows 1, 2, 5 and 6.
      // That leaves columns 3 to 6 of rows 3 and 4 for the brush. The dotted style has no effect
      // at this width.
      const bool frame = !outside && (x < 3 || x >= 7 || y < 3 || y >= 5);
      ASSERT_EQ(dib.Get(x, y), outside ? kPaper : frame ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
    }
}

TEST(Pens, StylesAndStockPens) {
  EXPECT_EQ(gdi::CreatePen(77, 1, 0), nullptr);
  Dib dib(3, 3, 32);
  dib.Fill(kPaper);
  // Keeps the DC's initial pen; the later switch to the null pen discards its return value so that
  // this one can be restored at the end.
  gdi::HGDIOBJ old = gdi::SelectObject(dib.dc(), gdi::GetStockObject(gdi::WHITE_PEN));
  gdi::SelectObject(dib.dc(), gdi::GetStockObject(gdi::NULL_BRUSH));
  ASSERT_TRUE(gdi::Rectangle(dib.dc(), 0, 0, 3, 3));
  EXPECT_EQ(dib.Get(0, 0), 0xFFFFFFu);
  EXPECT_EQ(dib.Get(1, 1), kPaper);
  gdi::SelectObject(dib.dc(), gdi::GetStockObject(gdi::NULL_PEN));
  dib.Fill(kPaper);
  ASSERT_TRUE(gdi::Rectangle(dib.dc(), 0, 0, 3, 3));
  // With neither pen nor brush the call still succeeds but leaves no mark.
  EXPECT_EQ(dib.Get(0, 0), kPaper);
  gdi::SelectObject(dib.dc(), old);
  gdi::SelectObject(dib.dc(), gdi::GetStockObject(gdi::WHITE_BRUSH));
}

TEST(SysColor, StandardTable) {
  EXPECT_EQ(gdi::GetSysColor(gdi::COLOR_WINDOWFRAME), 0x000000u);
  EXPECT_EQ(gdi::GetSysColor(5), 0xFFFFFFu);   // window
  EXPECT_EQ(gdi::GetSysColor(8), 0x000000u);   // window text
  EXPECT_EQ(gdi::GetSysColor(16), 0x808080u);  // button shadow
  EXPECT_EQ(gdi::GetSysColor(24), 0xE1FFFFu);  // tooltip background, 0x00BBGGRR
  // Index 30 is the last valid one. Outside the table the result is 0, which is also a real
  // colour, black, so 0 alone does not tell a caller that the index was bad.
  EXPECT_NE(gdi::GetSysColor(30), 0u);
  EXPECT_EQ(gdi::GetSysColor(31), 0u);
  EXPECT_EQ(gdi::GetSysColor(-1), 0u);
}

}  // namespace
