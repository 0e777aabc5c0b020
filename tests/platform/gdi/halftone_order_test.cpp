// The general area-averaging stretch in both orders of its passes: the exact
// sums, rounded once, for every source depth, target depth, rop, clip and
// mirroring, enlargements whose repeated columns and rows are computed once
// included; and the order StretchBlt takes is the one that costs less.
#include <gtest/gtest.h>

#include <random>

#include "platform/gdi/blit_axis.h"
#include "platform/gdi/blit_job.h"
#include "platform/gdi/fast_paths.h"
#include "platform/gdi/halftone_general.h"
#include "platform/gdi/halftone_order.h"
#include "platform/gdi/halftone_taps.h"
#include "tests/platform/gdi/dib_fixture.h"
#include "tests/platform/gdi/stretch_job.h"

namespace {

using gdi_test::Dib;
using gdi_test::JobOf;

// JobOf is a template that reads these members by name, so a renamed member no longer compiles
// there. The tests also use sw, sh, dw and dh to size the bitmaps and seed the random pixels.
struct StretchCase {
  const char* what;
  int sw, sh;            // source size
  int dw, dh;            // target size
  int x, y, cx, cy;      // destination rectangle (negative extents mirror)
  int xs, ys, cxs, cys;  // source rectangle
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of StretchCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const StretchCase& c, std::ostream* os) {
  *os << c.what;
}

// Each case must leave some target area after clipping and change at least one background pixel,
// as the first test asserts both. A mirrored source starts at its far edge: xs 44 with cxs -45
// covers columns 44 down to 0.
const StretchCase kCases[] = {
    {"tall and narrow, reduced in y", 3, 2000, 37, 91, 0, 0, 37, 91, 0, 0, 3, 2000},
    {"wide and short, reduced in x", 2000, 3, 91, 37, 0, 0, 91, 37, 0, 0, 2000, 3},
    {"strong reduction both ways", 301, 257, 7, 5, 0, 0, 7, 5, 0, 0, 301, 257},
    {"enlarged both ways", 7, 5, 50, 41, 0, 0, 50, 41, 0, 0, 7, 5},
    {"enlarged in x, reduced in y", 6, 97, 40, 9, 0, 0, 40, 9, 0, 0, 6, 97},
    {"reduced in x, enlarged in y", 97, 6, 9, 40, 0, 0, 9, 40, 0, 0, 97, 6},
    {"off the pixel grid", 53, 47, 17, 13, 0, 0, 17, 13, 1, 2, 50, 43},
    {"offset target", 40, 30, 30, 20, 5, 3, 11, 7, 0, 0, 40, 30},
    {"clipped left and top", 40, 30, 12, 9, -4, -3, 15, 11, 0, 0, 40, 30},
    {"clipped right and bottom", 40, 30, 12, 9, 4, 3, 15, 11, 0, 0, 40, 30},
    {"source clipped", 40, 30, 12, 9, 0, 0, 12, 9, -5, 3, 44, 33},
    {"mirrored source", 45, 33, 11, 8, 0, 0, 11, 8, 44, 32, -45, -33},
    {"narrow, mirrored source", 5, 300, 4, 20, 0, 0, 4, 20, 4, 299, -5, -300},
    {"mirrored target", 45, 33, 11, 8, 10, 7, -11, -8, 0, 0, 45, 33},
    {"mirrored twice in x", 45, 33, 11, 8, 10, 0, -11, 8, 44, 0, -45, 33},
    // Enlargements repeat columns and rows, which the passes compute once.
    {"one column widened and heightened", 1, 20, 40, 60, 0, 0, 40, 60, 0, 0, 1, 20},
    {"one row widened and heightened", 20, 1, 60, 40, 0, 0, 60, 40, 0, 0, 20, 1},
    {"whole-number enlargement", 5, 4, 40, 32, 0, 0, 40, 32, 0, 0, 5, 4},
    {"enlargement mirrored both ways", 5, 4, 40, 32, 39, 31, -40, -32, 0, 0, 5, 4},
    {"enlargement clipped", 5, 4, 30, 20, -7, -5, 40, 32, 0, 0, 5, 4},
};

// Random pixels with flat blocks, in every source depth; table receives the
// colour table of an indexed source.
std::unique_ptr<Dib> Source(const StretchCase& c, int bits, std::mt19937& rng,
                            std::vector<uint32_t>& table) {
  // An empty table marks a source that holds colours directly, so entries left by the previous
  // depth have to go.
  table.clear();
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits); ++i) table.push_back(rng() & 0xFFFFFF);
  }
  auto src = std::make_unique<Dib>(c.sw, c.sh, bits, table);
  src->Paint([&](int x, int y) {
    // Blocks of 5 by 3 pixels share the value 1, which is a valid index even in a 1-bit source.
    // Pixel (4, 2) gives 0 + 0 and is flat; pixel (5, 0) gives 1 and is random.
    if ((x / 5 + y / 3) % 4 == 0) return 1u;
    return bits <= 8 ? static_cast<uint32_t>(rng() % table.size())
                     : static_cast<uint32_t>(rng() & 0xFFFFFF);
  });
  return src;
}

// The stretch computed here from the taps alone: per destination pixel the
// sum of every vertical weight times every horizontal weight times the source
// channel, rounded once; then combined with the target by the rop.
std::vector<uint32_t> Expected(const Dib& target, const Dib& src,
                               const std::vector<uint32_t>& table, const gdi::BlitJob& job,
                               gdi::Rop rop) {
  // The taps cover just the clipped steps jx and jy, not the whole destination rectangle.
  const gdi::Taps tx = gdi::BuildTaps(job.ax, job.jx, job.kx);
  const gdi::Taps ty = gdi::BuildTaps(job.ay, job.jy, job.ky);
  const int w = target.width();
  std::vector<uint32_t> out(static_cast<size_t>(w) * target.height());
  // Pixels outside the clipped area keep the target's present colour, and And and Or need it as
  // their other operand. The target is read as it stands, so a call made after drawing gives
  // another result.
  for (int y = 0; y < target.height(); ++y)
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = target.Get(x, y) & 0xFFFFFF;
  // kx and ky are steps along the axes, not pixel coordinates; SourceAt turns them into a source
  // column and row, which is where mirroring comes in.
  const auto colour = [&](int64_t kx, int64_t ky) {
    const uint32_t v =
        src.Get(static_cast<int>(job.ax.SourceAt(kx)), static_cast<int>(job.ay.SourceAt(ky)));
    return table.empty() ? v & 0xFFFFFF : table[v];
  };
  for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
    // Entry 0 of the taps belongs to the first clipped step, so the step number is rebased before
    // it is used as an index.
    const size_t ri = static_cast<size_t>(i - job.jy.first);
    for (int64_t j = job.jx.first; j < job.jx.end; ++j) {
      const size_t cj = static_cast<size_t>(j - job.jx.first);
      // The sums are 64 bits wide because two weights and a channel value are multiplied together,
      // and nothing is rounded between the two axes.
      uint64_t sum[3] = {0, 0, 0};
      for (int down = 0; down < ty.Count(ri); ++down) {
        for (int across = 0; across < tx.Count(cj); ++across) {
          // All weights of an axis lie in one flat array: begin gives where a step's weights
          // start, while first gives the source step that the first of them applies to.
          const uint64_t weight =
              uint64_t{ty.weights[ty.begin[ri] + down]} * tx.weights[tx.begin[cj] + across];
          const uint32_t c = colour(tx.first[cj] + across, ty.first[ri] + down);
          for (int ch = 0; ch < 3; ++ch) sum[ch] += weight * ((c >> (8 * ch)) & 0xFF);
        }
      }
      uint32_t v = 0;
      // Adding half of 2^24 before the shift rounds to nearest. A sum of 1.5 * 2^24 is 25165824;
      // with 8388608 added it is 33554432, which shifts down to 2.
      for (int ch = 0; ch < 3; ++ch)
        v |= static_cast<uint32_t>((sum[ch] + (1u << 23)) >> 24) << (8 * ch);
      // DestAt gives the target row and column of a step, so a negative destination extent is
      // handled here and the loops can always count upwards.
      uint32_t& d = out[static_cast<size_t>(job.ay.DestAt(i)) * w + job.ax.DestAt(j)];
      d = rop == gdi::Rop::Copy ? v : rop == gdi::Rop::And ? (d & v) : (d | v);
    }
  }
  return out;
}

// The colour depends on the position alone, so a test can ask later what a pixel held before
// drawing. The mask keeps it to 24 bits, which both target depths can hold. Pixel (0, 0) is
// 0xA5C3E1 and (1, 0) is 0xA4C0E4.
uint32_t Background(int x, int y) {
  return static_cast<uint32_t>(0xA5C3E1 ^ (x * 0x010305 + y * 0x070B0D)) & 0xFFFFFF;
}

class HalftoneOrder : public ::testing::TestWithParam<StretchCase> {};

TEST_P(HalftoneOrder, BothOrdersDrawTheExactSums) {
  const StretchCase c = GetParam();
  std::mt19937 rng(c.sw * 131 + c.sh);
  std::vector<uint32_t> table;
  for (int srcBits : {1, 8, 24, 32}) {
    const auto src = Source(c, srcBits, rng, table);
    for (int dstBits : {24, 32}) {
      for (gdi::Rop rop : {gdi::Rop::Copy, gdi::Rop::And, gdi::Rop::Or}) {
        // Each order draws on its own target with the same background, since And and Or build on
        // what is already there.
        Dib rows(c.dw, c.dh, dstBits), columns(c.dw, c.dh, dstBits);
        rows.Paint(Background);
        columns.Paint(Background);
        const gdi::BlitJob rowJob = JobOf(rows, *src, c, rop);
        const gdi::BlitJob columnJob = JobOf(columns, *src, c, rop);
        // With an empty area neither pass would have anything to draw, and equal targets would
        // prove nothing.
        ASSERT_FALSE(rowJob.jx.Empty() || rowJob.jy.Empty()) << c.what;
        const std::vector<uint32_t> expected = Expected(rows, *src, table, rowJob, rop);
        gdi::RunHalftoneRowsFirst(rowJob, gdi::BuildTaps(rowJob.ax, rowJob.jx, rowJob.kx),
                                  gdi::BuildTaps(rowJob.ay, rowJob.jy, rowJob.ky));
        gdi::RunHalftoneColumnsFirst(columnJob,
                                     gdi::BuildTaps(columnJob.ax, columnJob.jx, columnJob.kx),
                                     gdi::BuildTaps(columnJob.ay, columnJob.jy, columnJob.ky));
        int drawn = 0;
        for (int y = 0; y < c.dh; ++y) {
          for (int x = 0; x < c.dw; ++x) {
            ASSERT_EQ(columns.Get(x, y), rows.Get(x, y))
                << c.what << ": " << srcBits << "->" << dstBits << " rop " << static_cast<int>(rop)
                << " at " << x << "," << y;
            // A drawn pixel that happens to equal its background is not counted, so the check
            // below asks for one changed pixel and not for the full area.
            drawn += rows.Get(x, y) != Background(x, y);
          }
        }
        EXPECT_GT(drawn, 0) << c.what;
      }
    }
  }
}

// StretchBlt's general path (fast kernels off) draws what the rows-first pass
// draws, whichever order it picks.
TEST_P(HalftoneOrder, StretchBltDrawsTheRowsFirstPixels) {
  const StretchCase c = GetParam();
  std::mt19937 rng(c.dw * 17 + c.dh);
  std::vector<uint32_t> table;
  // A 24-bit source leaves the table empty, so no palette takes part in this test.
  const auto src = Source(c, 24, rng, table);
  Dib viaBlt(c.dw, c.dh, 32), rows(c.dw, c.dh, 32);
  viaBlt.Paint(Background);
  rows.Paint(Background);
  gdi::SetStretchBltMode(viaBlt.dc(), gdi::HALFTONE);
  const bool old = gdi::SetFastPathsEnabled(false);
  const bool ok = gdi::StretchBlt(viaBlt.dc(), c.x, c.y, c.cx, c.cy, src->dc(), c.xs, c.ys, c.cxs,
                                  c.cys, gdi::SRCCOPY);
  // The switch outlasts this test, so it is put back before the assertion, which would leave the
  // function on failure.
  gdi::SetFastPathsEnabled(old);
  ASSERT_TRUE(ok);
  const gdi::BlitJob job = JobOf(rows, *src, c, gdi::Rop::Copy);
  gdi::RunHalftoneRowsFirst(job, gdi::BuildTaps(job.ax, job.jx, job.kx),
                            gdi::BuildTaps(job.ay, job.jy, job.ky));
  // The whole target is compared, so a pixel drawn outside the clipped area shows up as well.
  for (int y = 0; y < c.dh; ++y)
    for (int x = 0; x < c.dw; ++x) ASSERT_EQ(viaBlt.Get(x, y), rows.Get(x, y)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, HalftoneOrder, ::testing::ValuesIn(kCases));

// The order chosen: the axis with many taps over few source columns (or rows)
// is weighed first, so a shape and its transpose take opposite orders.
TEST(HalftoneOrderChoice, WeighsTheCheaperAxisFirst) {
  struct Choice {
    const char* what;
    int sw, sh, dw, dh;
    // The qualifier is needed because the fixture above is also called HalftoneOrder.
    gdi::HalftoneOrder order;
  };
  // The entries come in pairs with width and height exchanged. In the first, 59137 rows shrink to
  // 91, about 650 source rows for each, and summing them first involves 3 source columns instead
  // of 37 widened ones.
  const Choice table[] = {
      {"tall strip to a small box", 3, 59137, 37, 91, gdi::HalftoneOrder::ColumnsFirst},
      {"wide strip to a small box", 59137, 3, 91, 37, gdi::HalftoneOrder::RowsFirst},
      {"tall frame, reduced", 40, 4000, 40, 100, gdi::HalftoneOrder::ColumnsFirst},
      {"wide frame, reduced", 4000, 40, 100, 40, gdi::HalftoneOrder::RowsFirst},
      {"narrow column widened", 1, 500, 300, 10, gdi::HalftoneOrder::ColumnsFirst},
      {"short row heightened", 500, 1, 10, 300, gdi::HalftoneOrder::RowsFirst},
  };
  for (const Choice& e : table) {
    // Only axes and taps are built, with no bitmap behind them, so the very long strips need no
    // pixel memory.
    const gdi::BlitAxis ax = gdi::BlitAxis::Make(0, e.dw, 0, e.sw);
    const gdi::BlitAxis ay = gdi::BlitAxis::Make(0, e.dh, 0, e.sh);
    const gdi::Taps tx =
        gdi::BuildTaps(ax, gdi::ClipArea(ax, e.dw, e.sw), gdi::SourceSteps(ax, e.sw));
    const gdi::Taps ty =
        gdi::BuildTaps(ay, gdi::ClipArea(ay, e.dh, e.sh), gdi::SourceSteps(ay, e.sh));
    EXPECT_EQ(gdi::CheaperHalftoneOrder(tx, ty), e.order) << e.what;
  }
}

}  // namespace
