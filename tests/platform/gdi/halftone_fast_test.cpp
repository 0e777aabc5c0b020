// The two-tap HALFTONE path against the general area-averaging path: within
// one level per channel on every pixel, exact where the general path is exact
// (flat areas), untouched outside the drawn area, over many scales, offsets,
// clips, mirrored extents, source depths, target depths and rops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/gdi/blit_axis.h"
#include "platform/gdi/fast_paths.h"
#include "platform/gdi/halftone_taps.h"
#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;

struct StretchCase {
  int sw, sh;            // source size
  int dw, dh;            // target size
  int x, y, cx, cy;      // destination rectangle (negative extents mirror)
  int xs, ys, cxs, cys;  // source rectangle
};

// Whether both axes need at most two taps: the cases the fast path takes.
bool TwoTaps(const StretchCase& c) {
  const auto taps = [](int d, int dExtent, int s, int sExtent, int dLimit, int sLimit) {
    const gdi::BlitAxis a = gdi::BlitAxis::Make(d, dExtent, s, sExtent);
    const gdi::StepRange j = gdi::ClipArea(a, dLimit, sLimit);
    return j.Empty() ? 0 : gdi::BuildTaps(a, j, gdi::SourceSteps(a, sLimit)).maxTaps;
  };
  return taps(c.x, c.cx, c.xs, c.cxs, c.dw, c.sw) <= 2 &&
         taps(c.y, c.cy, c.ys, c.cys, c.dh, c.sh) <= 2;
}

const StretchCase kCases[] = {
    {10, 7, 15, 11, 0, 0, 15, 11, 0, 0, 10, 7},    // 1.5x
    {599, 4, 898, 6, 0, 0, 898, 6, 0, 0, 599, 4},  // the painter's width
    {13, 9, 26, 18, 0, 0, 26, 18, 0, 0, 13, 9},    // 2x
    {40, 3, 41, 4, 0, 0, 41, 4, 0, 0, 40, 3},      // barely enlarged
    {7, 5, 23, 17, 0, 0, 23, 17, 0, 0, 7, 5},      // 3.3x
    {12, 8, 6, 4, 0, 0, 6, 4, 0, 0, 12, 8},        // halved: two whole taps
    {9, 6, 14, 12, 0, 0, 14, 9, 0, 0, 9, 6},       // only partly down the target
    {9, 6, 17, 10, 3, 2, 13, 7, 0, 0, 9, 6},       // offset target
    {9, 6, 17, 10, -4, -3, 15, 11, 0, 0, 9, 6},    // clipped left and top
    {9, 6, 17, 10, 8, 5, 15, 11, 0, 0, 9, 6},      // clipped right and bottom
    {12, 9, 20, 14, 0, 0, 19, 13, -3, 2, 14, 9},   // source clipped
    {12, 9, 20, 14, 1, 0, 19, 13, 4, -2, 11, 14},  // source clipped the other way
    {10, 6, 15, 9, 0, 0, 15, 9, 9, 5, -10, -6},    // mirrored source
    {10, 6, 15, 9, 14, 8, -15, -9, 0, 0, 10, 6},   // mirrored target
    {10, 6, 15, 9, 14, 0, -15, 9, 9, 0, -10, 6},   // mirrored twice in x
    {11, 5, 31, 5, 0, 0, 31, 5, 0, 0, 11, 5},      // stretched in x only
    {5, 11, 5, 19, 0, 0, 5, 19, 0, 0, 5, 11},      // stretched in y only
};

bool Stretch(const Dib& dst, const Dib& src, const StretchCase& c, gdi::DWORD rop, bool fast) {
  gdi::SetStretchBltMode(dst.dc(), gdi::HALFTONE);
  const bool old = gdi::SetFastPathsEnabled(fast);
  const bool ok =
      gdi::StretchBlt(dst.dc(), c.x, c.y, c.cx, c.cy, src.dc(), c.xs, c.ys, c.cxs, c.cys, rop);
  gdi::SetFastPathsEnabled(old);
  return ok;
}

// Within one level per channel, the X byte equal.
bool Near(uint32_t a, uint32_t b) {
  if ((a >> 24) != (b >> 24)) return false;
  for (int ch = 0; ch < 3; ++ch) {
    if (std::abs(static_cast<int>((a >> (8 * ch)) & 0xFF) -
                 static_cast<int>((b >> (8 * ch)) & 0xFF)) > 1)
      return false;
  }
  return true;
}

class HalftoneTwoTaps : public ::testing::TestWithParam<StretchCase> {};

TEST_P(HalftoneTwoTaps, AgreesWithTheGeneralPath) {
  const StretchCase c = GetParam();
  ASSERT_TRUE(TwoTaps(c)) << "not a case of the fast path";
  std::mt19937 rng(c.sw * 31 + c.dw);
  for (int srcBits : {1, 8, 24, 32}) {
    std::vector<uint32_t> table;
    if (srcBits <= 8) {
      for (int i = 0; i < (1 << srcBits); ++i) table.push_back(rng() & 0xFFFFFF);
    }
    Dib src(c.sw, c.sh, srcBits, table);
    // Random pixels, with flat blocks where both paths must be exact.
    const uint32_t flat = srcBits <= 8 ? 1 : 0x3C7A11;
    src.Paint([&](int x, int y) {
      if ((x / 4 + y / 4) % 3 == 0) return flat;
      return srcBits <= 8 ? static_cast<uint32_t>(rng() % table.size())
                          : static_cast<uint32_t>(rng() & 0xFFFFFF);
    });
    for (int dstBits : {24, 32}) {
      // Copies onto black and onto white: where both agree the pixel was drawn.
      Dib onBlack(c.dw, c.dh, dstBits), onWhite(c.dw, c.dh, dstBits);
      Dib generalBlack(c.dw, c.dh, dstBits), generalWhite(c.dw, c.dh, dstBits);
      onBlack.Fill(0);
      generalBlack.Fill(0);
      onWhite.Fill(0xFFFFFF);
      generalWhite.Fill(0xFFFFFF);
      ASSERT_TRUE(Stretch(onBlack, src, c, gdi::SRCCOPY, true));
      ASSERT_TRUE(Stretch(onWhite, src, c, gdi::SRCCOPY, true));
      ASSERT_TRUE(Stretch(generalBlack, src, c, gdi::SRCCOPY, false));
      ASSERT_TRUE(Stretch(generalWhite, src, c, gdi::SRCCOPY, false));
      for (int y = 0; y < c.dh; ++y) {
        for (int x = 0; x < c.dw; ++x) {
          ASSERT_TRUE(Near(onBlack.Get(x, y), generalBlack.Get(x, y)))
              << srcBits << "->" << dstBits << " at " << x << "," << y << std::hex << ": "
              << onBlack.Get(x, y) << " vs " << generalBlack.Get(x, y);
          ASSERT_TRUE(Near(onWhite.Get(x, y), generalWhite.Get(x, y)))
              << srcBits << "->" << dstBits << " at " << x << "," << y;
        }
      }
      // The rops combine exactly those values with the target.
      const auto background = [](int x, int y) {
        return static_cast<uint32_t>(0xA5C3E1 ^ (x * 0x010305 + y * 0x070B0D)) & 0xFFFFFF;
      };
      for (const gdi::DWORD rop : {gdi::SRCAND, gdi::SRCPAINT}) {
        Dib target(c.dw, c.dh, dstBits);
        target.Paint(background);
        ASSERT_TRUE(Stretch(target, src, c, rop, true));
        for (int y = 0; y < c.dh; ++y) {
          for (int x = 0; x < c.dw; ++x) {
            const uint32_t v = onBlack.Get(x, y), bg = background(x, y);
            const bool drawn = v == onWhite.Get(x, y);
            const uint32_t want = !drawn ? bg : rop == gdi::SRCAND ? (bg & v) : (bg | v);
            ASSERT_EQ(target.Get(x, y), want) << srcBits << "->" << dstBits << " rop " << std::hex
                                              << rop << std::dec << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HalftoneTwoTaps, ::testing::ValuesIn(kCases));

// Flat areas come out exact, also after an AND or OR with the target: the same
// pixels as the general path, which is exact for a flat colour, and the
// combined colour wherever anything is drawn.
TEST(HalftoneTwoTaps, FlatColoursStayExactUnderEveryRop) {
  const uint32_t colours[] = {0x000000, 0x010203, 0x7F8081, 0xFFFFFF, 0xFE00FD};
  constexpr uint32_t kTarget = 0x5A5A5A;
  for (const StretchCase& c : kCases) {
    for (uint32_t colour : colours) {
      Dib src(c.sw, c.sh, 24);
      src.Fill(colour);
      for (const gdi::DWORD rop : {gdi::SRCCOPY, gdi::SRCAND, gdi::SRCPAINT}) {
        Dib fast(c.dw, c.dh, 32), general(c.dw, c.dh, 32);
        fast.Fill(kTarget);
        general.Fill(kTarget);
        gdi::SetStretchBltMode(fast.dc(), gdi::HALFTONE);
        gdi::SetStretchBltMode(general.dc(), gdi::HALFTONE);
        ASSERT_TRUE(gdi::StretchBlt(fast.dc(), c.x, c.y, c.cx, c.cy, src.dc(), c.xs, c.ys, c.cxs,
                                    c.cys, rop));
        const bool old = gdi::SetFastPathsEnabled(false);
        const bool ok = gdi::StretchBlt(general.dc(), c.x, c.y, c.cx, c.cy, src.dc(), c.xs, c.ys,
                                        c.cxs, c.cys, rop);
        gdi::SetFastPathsEnabled(old);
        ASSERT_TRUE(ok);
        const uint32_t drawn = rop == gdi::SRCCOPY  ? colour
                               : rop == gdi::SRCAND ? (colour & kTarget)
                                                    : (colour | kTarget);
        for (int y = 0; y < c.dh; ++y)
          for (int x = 0; x < c.dw; ++x) {
            const uint32_t v = fast.Get(x, y);
            ASSERT_EQ(v, general.Get(x, y))
                << std::hex << colour << " at " << std::dec << x << "," << y;
            ASSERT_TRUE(v == drawn || v == kTarget) << std::hex << v;
          }
      }
    }
  }
}

}  // namespace
