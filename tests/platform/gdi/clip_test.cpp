// Clipping: blits partly or wholly outside either bitmap draw exactly the pixels
// that exist on both sides and never write outside the destination, not even
// into row padding. Run under ASan, reads outside the source are caught too.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;
using gdi_test::IndexTable;

struct ClipCase {
  int x, y, cx, cy, xs, ys, cxs, cys;
};

// Nearest-neighbour reference: destination step j at x + sign * j reads source
// step (2j + 1) * |cxs| / (2 |cx|) at xs + sign * k.
int64_t Step(int64_t j, int64_t d, int64_t s) {
  return (2 * j + 1) * s / (2 * d);
}

class Clipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, DrawsOnlyPixelsInsideBothBitmaps) {
  const ClipCase c = GetParam();
  for (int bits : {8, 24, 32}) {
    // Widths 5 and 7 leave row padding in every depth below 32 bits.
    Dib src(7, 6, bits, bits == 8 ? IndexTable() : std::vector<uint32_t>{});
    src.Paint([](int x, int y) { return static_cast<uint32_t>(1 + x + 10 * y); });
    Dib dst(5, 4, bits, bits == 8 ? IndexTable() : std::vector<uint32_t>{});
    gdi::DibView view;
    ASSERT_TRUE(gdi::GetDibView(dst.bitmap(), &view));
    const size_t bytes = view.stride * static_cast<size_t>(view.height);
    std::vector<uint8_t> before(view.bits, view.bits + bytes);
    gdi::SetStretchBltMode(dst.dc(), gdi::COLORONCOLOR);
    ASSERT_TRUE(gdi::StretchBlt(dst.dc(), c.x, c.y, c.cx, c.cy, src.dc(), c.xs, c.ys, c.cxs, c.cys,
                                gdi::SRCCOPY));

    std::vector<uint32_t> expected(5 * 4, 0);
    const int64_t dw = std::abs(c.cx), dh = std::abs(c.cy), sw = std::abs(c.cxs),
                  sh = std::abs(c.cys);
    for (int64_t i = 0; i < dh; ++i) {
      for (int64_t j = 0; j < dw; ++j) {
        const int64_t dx = c.x + (c.cx < 0 ? -j : j), dy = c.y + (c.cy < 0 ? -i : i);
        const int64_t sx = c.xs + (c.cxs < 0 ? -1 : 1) * Step(j, dw, sw);
        const int64_t sy = c.ys + (c.cys < 0 ? -1 : 1) * Step(i, dh, sh);
        if (dx < 0 || dx >= 5 || dy < 0 || dy >= 4 || sx < 0 || sx >= 7 || sy < 0 || sy >= 6)
          continue;
        expected[dy * 5 + dx] = static_cast<uint32_t>(1 + sx + 10 * sy);
      }
    }
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(dst.Get(x, y), expected[y * 5 + x]) << bits << " bits at " << x << "," << y;
    for (int y = 0; y < 4; ++y) {
      const size_t used = static_cast<size_t>(5 * bits / 8);
      const uint8_t* row = view.bits + static_cast<size_t>(y) * view.stride;
      for (size_t b = used; b < view.stride; ++b) ASSERT_EQ(row[b], 0) << "padding written";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Clipping,
    ::testing::Values(ClipCase{0, 0, 5, 4, 0, 0, 5, 4},          // inside
                      ClipCase{-2, -1, 5, 4, 0, 0, 5, 4},        // destination left/top
                      ClipCase{3, 2, 5, 4, 0, 0, 5, 4},          // destination right/bottom
                      ClipCase{0, 0, 5, 4, -3, -2, 5, 4},        // source left/top
                      ClipCase{0, 0, 5, 4, 4, 4, 5, 4},          // source right/bottom
                      ClipCase{-4, -3, 20, 20, -6, -5, 20, 20},  // larger than both
                      ClipCase{5, 0, 3, 3, 0, 0, 3, 3},          // wholly right of destination
                      ClipCase{0, -9, 3, 3, 0, 0, 3, 3},         // wholly above
                      ClipCase{0, 0, 3, 3, 7, 0, 3, 3},          // source wholly outside
                      ClipCase{0, 0, 3, 3, -3, -3, 3, 3},
                      ClipCase{4, 3, -8, -8, 6, 5, -9, -9},    // mirrored, both clipped
                      ClipCase{-1, 0, 7, 5, 1, -1, -3, 4},     // mirrored source, stretched
                      ClipCase{-7, -7, 30, 30, -2, -1, 9, 8},  // stretched over everything
                      ClipCase{0, 0, 2, 2, -5, -5, 20, 20},    // shrink with clipped source
                      ClipCase{2, 1, -9, 1, 3, 2, 2, 1},       // mirrored destination
                      ClipCase{0, 0, 5, 4, -2147483647, 0, 5, 4},
                      ClipCase{2147483000, 0, 5, 4, 0, 0, 5, 4}));

// Area averaging clips the same way: no pixel outside the destination changes,
// and source pixels outside the source are left out of the average.
TEST(Clipping, HalftoneStaysInsideAndAveragesOnlyExistingPixels) {
  struct Case {
    ClipCase c;
  } cases[] = {{{-3, -2, 11, 9, -2, -3, 9, 7}},
               {{2, 1, 9, 9, 5, 4, 4, 4}},
               {{0, 0, 4, 3, -7, -6, 20, 20}},
               {{4, 3, -9, -7, 6, 5, -7, -6}}};
  for (const Case& k : cases) {
    for (int bits : {24, 32}) {
      Dib src(7, 6, 24);
      src.Fill(0x405060);
      Dib dst(5, 4, bits);
      gdi::SetStretchBltMode(dst.dc(), gdi::HALFTONE);
      const ClipCase& c = k.c;
      ASSERT_TRUE(gdi::StretchBlt(dst.dc(), c.x, c.y, c.cx, c.cy, src.dc(), c.xs, c.ys, c.cxs,
                                  c.cys, gdi::SRCCOPY));
      gdi::DibView view;
      ASSERT_TRUE(gdi::GetDibView(dst.bitmap(), &view));
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
          const uint32_t v = dst.Get(x, y);
          ASSERT_TRUE(v == 0 || v == 0x405060) << std::hex << v;
        }
        const uint8_t* row = view.bits + static_cast<size_t>(y) * view.stride;
        for (size_t b = static_cast<size_t>(5 * bits / 8); b < view.stride; ++b)
          ASSERT_EQ(row[b], 0);
      }
    }
  }
}

// 1-bit rows: bits past the width and neighbouring bits are left alone.
TEST(Clipping, OneBitTargetKeepsBitsOutsideTheArea) {
  Dib src(3, 1, 1, {0x000000, 0xFFFFFF});
  src.Fill(1);
  Dib dst(10, 1, 1, {0x000000, 0xFFFFFF});
  ASSERT_TRUE(gdi::BitBlt(dst.dc(), 8, 0, 3, 1, src.dc(), 0, 0, gdi::SRCCOPY));
  for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.Get(x, 0), x >= 8 ? 1u : 0u) << x;
  EXPECT_EQ(dst.Row(0)[1] & 0x3F, 0) << "bits past the width";
  EXPECT_EQ(dst.Row(0)[2], 0);
}

TEST(Clipping, ZeroExtentsDrawNothingAndBadHandlesFail) {
  Dib src(2, 2, 32), dst(2, 2, 32);
  src.Fill(0xFFFFFF);
  EXPECT_TRUE(gdi::BitBlt(dst.dc(), 0, 0, 0, 2, src.dc(), 0, 0, gdi::SRCCOPY));
  EXPECT_TRUE(gdi::StretchBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 2, 0, gdi::SRCCOPY));
  EXPECT_EQ(dst.Get(0, 0), 0u);
  int notAnObject = 0;
  const auto bogus = reinterpret_cast<gdi::HDC>(&notAnObject);
  EXPECT_FALSE(gdi::BitBlt(dst.dc(), 0, 0, 2, 2, bogus, 0, 0, gdi::SRCCOPY));
  EXPECT_FALSE(gdi::BitBlt(bogus, 0, 0, 2, 2, src.dc(), 0, 0, gdi::SRCCOPY));
  EXPECT_FALSE(gdi::StretchBlt(dst.dc(), 0, 0, 2, 2, nullptr, 0, 0, 2, 2, gdi::SRCCOPY));
  // A bitmap handle is no DC.
  EXPECT_FALSE(gdi::BitBlt(reinterpret_cast<gdi::HDC>(dst.bitmap()), 0, 0, 2, 2, src.dc(), 0, 0,
                           gdi::SRCCOPY));
}

}  // namespace
