// The fast HALFTONE path (up to three taps per axis) against the general
// area-averaging path: within one level per channel on every pixel, exact where
// the general path is exact (flat areas), untouched outside the drawn area,
// over many scales (enlargements and reductions down to about half), offsets,
// clips, mirrored extents, source depths, target depths and rops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <utility>

#include "platform/gdi/blit_axis.h"
#include "platform/gdi/blit_job.h"
#include "platform/gdi/fast_paths.h"
#include "platform/gdi/halftone_fast.h"
#include "platform/gdi/halftone_taps.h"
#include "tests/platform/gdi/dib_fixture.h"
#include "tests/platform/gdi/stretch_job.h"

namespace {

using gdi_test::Dib;
using gdi_test::JobOf;

struct StretchCase {
  int sw, sh;            // source size
  int dw, dh;            // target size
  int x, y, cx, cy;      // destination rectangle (negative extents mirror)
  int xs, ys, cxs, cys;  // source rectangle
};

// The most taps any destination pixel has on the x and the y axis.
std::pair<int, int> MaxTaps(const gdi::BlitJob& job) {
  const auto taps = [](const gdi::BlitAxis& a, gdi::StepRange j, gdi::StepRange k) {
    return j.Empty() ? 0 : gdi::BuildTaps(a, j, k).maxTaps;
  };
  return {taps(job.ax, job.jx, job.kx), taps(job.ay, job.jy, job.ky)};
}

// Runs the fast path alone into dst; whether it drew.
bool RunFast(const Dib& dst, const Dib& src, const StretchCase& c, gdi::Rop rop) {
  const gdi::BlitJob job = JobOf(dst, src, c, rop);
  if (job.jx.Empty() || job.jy.Empty()) return false;
  return gdi::RunHalftoneTwoTaps(job, gdi::BuildTaps(job.ax, job.jx, job.kx),
                                 gdi::BuildTaps(job.ay, job.jy, job.ky));
}

#if defined(__SSE2__)
constexpr bool kVectorUnit = true;
#else
constexpr bool kVectorUnit = false;  // the general path serves every stretch
#endif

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
    // Reductions: a destination pixel covers more than one source pixel. A
    // ratio p / q in lowest terms reaches three source pixels where p > q + 1.
    {599, 3, 578, 3, 0, 0, 578, 3, 0, 0, 599, 3},      // the logo's width in the window: 3 taps
    {3, 464, 3, 448, 0, 0, 3, 448, 0, 0, 3, 464},      // the logo's height (29 / 28): 2 taps
    {3, 50, 3, 46, 0, 0, 3, 46, 0, 0, 3, 50},          // 25 / 23 in y: 3 taps
    {61, 47, 59, 45, 0, 0, 59, 45, 0, 0, 61, 47},      // both axes
    {20, 20, 18, 18, 0, 0, 18, 18, 0, 0, 20, 20},      // 0.9x on the grid: 2 taps
    {21, 21, 19, 19, 0, 0, 19, 19, 0, 0, 21, 21},      // 0.9x off the grid: 3 taps
    {20, 16, 15, 12, 0, 0, 15, 12, 0, 0, 20, 16},      // 0.75x on the grid: 2 taps
    {23, 22, 17, 16, 0, 0, 17, 16, 0, 0, 23, 22},      // about 0.75x: 3 taps
    {17, 13, 10, 8, 0, 0, 10, 8, 0, 0, 17, 13},        // 0.6x
    {23, 22, 24, 21, 3, 2, 17, 16, 0, 0, 23, 22},      // offset target
    {23, 22, 17, 16, -3, -2, 17, 16, 0, 0, 23, 22},    // clipped left and top
    {23, 22, 17, 16, 5, 4, 17, 16, 0, 0, 23, 22},      // clipped right and bottom
    {24, 18, 19, 14, 0, 0, 17, 13, -3, 2, 22, 17},     // source clipped
    {23, 22, 17, 16, 0, 0, 17, 16, 22, 21, -23, -22},  // mirrored source
    {23, 22, 17, 16, 16, 15, -17, -16, 0, 0, 23, 22},  // mirrored target
    {23, 22, 17, 16, 16, 0, -17, 16, 22, 0, -23, 22},  // mirrored twice in x
    {10, 23, 15, 17, 0, 0, 15, 17, 0, 0, 10, 23},      // enlarged in x, reduced in y
    {23, 10, 17, 15, 0, 0, 17, 15, 0, 0, 23, 10},      // reduced in x, enlarged in y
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

class HalftoneFastPath : public ::testing::TestWithParam<StretchCase> {};

TEST_P(HalftoneFastPath, AgreesWithTheGeneralPath) {
  const StretchCase c = GetParam();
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
      // StretchBlt's result is the fast path's own.
      Dib alone(c.dw, c.dh, dstBits);
      alone.Fill(0);
      ASSERT_EQ(RunFast(alone, src, c, gdi::Rop::Copy), kVectorUnit);
      if (kVectorUnit) {
        for (int y = 0; y < c.dh; ++y)
          for (int x = 0; x < c.dw; ++x) ASSERT_EQ(alone.Get(x, y), onBlack.Get(x, y));
      }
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

INSTANTIATE_TEST_SUITE_P(Cases, HalftoneFastPath, ::testing::ValuesIn(kCases));

// The fast path's fixed point computed here, column by column: horizontal sums
// rounded to 7 fraction bits, vertical products kept to their high 16 bits,
// one rounding at the end. Long runs of equal columns (enlargements), which the
// fast path computes once per run, must come out as every column would.
TEST(HalftoneFastPath, MatchesItsFixedPointColumnByColumn) {
  if (!kVectorUnit) GTEST_SKIP() << "no vector unit: the general path serves every stretch";
  std::vector<StretchCase> cases(std::begin(kCases), std::end(kCases));
  const StretchCase runs[] = {
      {1, 20, 40, 30, 0, 0, 40, 30, 0, 0, 1, 20},  // one column widened 40 x
      {3, 10, 50, 12, 0, 0, 50, 12, 0, 0, 3, 10},  // widened off the grid
      {4, 6, 40, 9, 39, 0, -40, 9, 0, 0, 4, 6},    // mirrored target
      {4, 6, 40, 9, 0, 0, 40, 9, 3, 5, -4, -6},    // mirrored source
      {4, 12, 30, 7, -9, 0, 40, 7, 0, 0, 4, 12},   // clipped left, halved in height
      {5, 5, 60, 5, 0, 0, 60, 5, 0, 0, 5, 5},      // widened only
      {2, 40, 45, 21, 0, 0, 45, 21, 0, 0, 2, 40},  // about halved in height: three taps
  };
  cases.insert(cases.end(), std::begin(runs), std::end(runs));
  for (const StretchCase& c : cases) {
    std::mt19937 rng(c.sw * 7 + c.dh);
    for (int srcBits : {8, 24}) {
      std::vector<uint32_t> table;
      if (srcBits == 8) {
        for (int i = 0; i < 256; ++i) table.push_back(rng() & 0xFFFFFF);
      }
      Dib src(c.sw, c.sh, srcBits, table);
      src.Paint([&](int, int) {
        return static_cast<uint32_t>(rng() & (srcBits == 8 ? 0xFF : 0xFFFFFF));
      });
      const auto colour = [&](int x, int y) {
        const uint32_t v = src.Get(x, y);
        return srcBits == 8 ? table[v] : v;
      };
      for (int dstBits : {24, 32}) {
        for (const gdi::Rop rop : {gdi::Rop::Copy, gdi::Rop::And, gdi::Rop::Or}) {
          Dib dst(c.dw, c.dh, dstBits);
          const auto background = [](int x, int y) {
            return static_cast<uint32_t>(0x5AC3E1 ^ (x * 0x030507 + y * 0x0B0D11)) & 0xFFFFFF;
          };
          dst.Paint(background);
          const gdi::BlitJob job = JobOf(dst, src, c, rop);
          const gdi::Taps tx = gdi::BuildTaps(job.ax, job.jx, job.kx);
          const gdi::Taps ty = gdi::BuildTaps(job.ay, job.jy, job.ky);
          ASSERT_TRUE(gdi::RunHalftoneTwoTaps(job, tx, ty));
          // Horizontal sum of channel ch for source step ky at destination step j.
          const auto across = [&](int64_t ky, size_t cj, int ch) {
            uint32_t sum = 0;
            for (int t = 0; t < tx.Count(cj); ++t) {
              const uint32_t v = colour(static_cast<int>(job.ax.SourceAt(tx.first[cj] + t)),
                                        static_cast<int>(job.ay.SourceAt(ky)));
              sum += tx.weights[tx.begin[cj] + t] * ((v >> (8 * ch)) & 0xFF);
            }
            return (sum + 16) >> 5;
          };
          for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
            const size_t ri = static_cast<size_t>(i - job.jy.first);
            for (int64_t j = job.jx.first; j < job.jx.end; ++j) {
              const size_t cj = static_cast<size_t>(j - job.jx.first);
              uint32_t v = 0;
              for (int ch = 0; ch < 3; ++ch) {
                uint32_t level;
                if (ty.Count(ri) == 1) {
                  level = (across(ty.first[ri], cj, ch) + 64) >> 7;
                } else {
                  uint32_t sum = 0;
                  for (int t = 0; t < ty.Count(ri); ++t)
                    sum +=
                        (across(ty.first[ri] + t, cj, ch) * (ty.weights[ty.begin[ri] + t] << 3)) >>
                        16;
                  level = (sum + 32) >> 6;
                }
                v |= std::min<uint32_t>(level, 255) << (8 * ch);
              }
              const int x = static_cast<int>(job.ax.DestAt(j)),
                        y = static_cast<int>(job.ay.DestAt(i));
              const uint32_t bg = background(x, y);
              const uint32_t want = rop == gdi::Rop::Copy  ? v
                                    : rop == gdi::Rop::And ? (bg & v)
                                                           : (bg | v);
              ASSERT_EQ(dst.Get(x, y) & 0xFFFFFF, want)
                  << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh << " " << srcBits << "->"
                  << dstBits << " rop " << static_cast<int>(rop) << " at " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

// Which stretches the fast path takes: up to three taps on each axis, more
// left to the general path without drawing anything.
TEST(HalftoneFastPath, TakesUpToThreeTapsPerAxis) {
  struct Expectation {
    StretchCase c;
    int tapsX, tapsY;
  };
  const Expectation table[] = {
      {{10, 7, 15, 11, 0, 0, 15, 11, 0, 0, 10, 7}, 2, 2},            // 1.5x
      {{599, 464, 578, 448, 0, 0, 578, 448, 0, 0, 599, 464}, 3, 2},  // the logo
      {{20, 16, 15, 12, 0, 0, 15, 12, 0, 0, 20, 16}, 2, 2},          // 0.75x on the grid
      {{23, 22, 17, 16, 0, 0, 17, 16, 0, 0, 23, 22}, 3, 3},          // about 0.75x
      {{12, 8, 6, 4, 0, 0, 6, 4, 0, 0, 12, 8}, 2, 2},                // halved on whole pixels
      {{12, 8, 6, 4, 0, 0, 6, 4, 1, 0, 11, 8}, 3, 2},                // halved off the pixel grid
      {{11, 6, 4, 6, 0, 0, 4, 6, 0, 0, 11, 6}, 4, 1},                // 0.36x in x
      {{6, 11, 6, 4, 0, 0, 6, 4, 0, 0, 6, 11}, 1, 4},                // 0.36x in y
      {{30, 30, 10, 10, 0, 0, 10, 10, 0, 0, 30, 30}, 3, 3},          // a third: three whole taps
      {{40, 40, 10, 10, 0, 0, 10, 10, 0, 0, 40, 40}, 4, 4},          // a quarter
  };
  for (const Expectation& e : table) {
    const StretchCase& c = e.c;
    Dib src(c.sw, c.sh, 24), dst(c.dw, c.dh, 32);
    src.Fill(0x123456);
    dst.Fill(0xABCDEF);
    const gdi::BlitJob job = JobOf(dst, src, c, gdi::Rop::Copy);
    ASSERT_EQ(MaxTaps(job), std::make_pair(e.tapsX, e.tapsY)) << c.sw << "->" << c.dw;
    const bool fast = kVectorUnit && e.tapsX <= 3 && e.tapsY <= 3;
    ASSERT_EQ(RunFast(dst, src, c, gdi::Rop::Copy), fast) << c.sw << "->" << c.dw;
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x) ASSERT_EQ(dst.Get(x, y), fast ? 0x123456u : 0xABCDEFu);
  }
}

// The table above reaches three taps on each axis, clipped and mirrored too.
TEST(HalftoneFastPath, CasesReachThreeTapsOnEachAxis) {
  int threeX = 0, threeY = 0;
  for (const StretchCase& c : kCases) {
    Dib src(c.sw, c.sh, 24), dst(c.dw, c.dh, 32);
    const auto [x, y] = MaxTaps(JobOf(dst, src, c, gdi::Rop::Copy));
    EXPECT_LE(x, 3);
    EXPECT_LE(y, 3);
    threeX += x == 3;
    threeY += y == 3;
  }
  EXPECT_GE(threeX, 10);
  EXPECT_GE(threeY, 10);
}

// Flat areas come out exact, also after an AND or OR with the target: the same
// pixels as the general path, which is exact for a flat colour, and the
// combined colour wherever anything is drawn.
TEST(HalftoneFastPath, FlatColoursStayExactUnderEveryRop) {
  const uint32_t colours[] = {0x000000, 0x010203, 0x7F8081, 0xFFFFFF, 0xFE00FD};
  constexpr uint32_t kTarget = 0x5A5A5A;
  const std::pair<int, gdi::DWORD> kTargets[] = {{24, gdi::SRCCOPY},  {24, gdi::SRCAND},
                                                 {24, gdi::SRCPAINT}, {32, gdi::SRCCOPY},
                                                 {32, gdi::SRCAND},   {32, gdi::SRCPAINT}};
  for (const StretchCase& c : kCases) {
    for (uint32_t colour : colours) {
      Dib src(c.sw, c.sh, 24);
      src.Fill(colour);
      for (const auto& [dstBits, rop] : kTargets) {
        Dib fast(c.dw, c.dh, dstBits), general(c.dw, c.dh, dstBits);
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
            ASSERT_EQ(v, general.Get(x, y)) << dstBits << " bits, " << std::hex << colour << " at "
                                            << std::dec << x << "," << y;
            ASSERT_TRUE(v == drawn || v == kTarget) << std::hex << v;
          }
      }
    }
  }
}

}  // namespace
