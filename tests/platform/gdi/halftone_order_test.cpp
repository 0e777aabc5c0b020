// The general area-averaging stretch in both orders of its passes: the same
// pixels for every source depth, target depth, rop, clip and mirroring, and the
// order StretchBlt takes is the one that costs less.
#include <gtest/gtest.h>

#include <random>

#include "platform/gdi/blit_axis.h"
#include "platform/gdi/blit_job.h"
#include "platform/gdi/fast_paths.h"
#include "platform/gdi/halftone_general.h"
#include "platform/gdi/halftone_order.h"
#include "platform/gdi/halftone_taps.h"
#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;

struct StretchCase {
  const char* what;
  int sw, sh;            // source size
  int dw, dh;            // target size
  int x, y, cx, cy;      // destination rectangle (negative extents mirror)
  int xs, ys, cxs, cys;  // source rectangle
};

void PrintTo(const StretchCase& c, std::ostream* os) {
  *os << c.what;
}

gdi::BlitJob JobOf(const Dib& dst, const Dib& src, const StretchCase& c, gdi::Rop rop) {
  gdi::BlitJob job;
  job.dst = dst.bitmap();
  job.src = src.bitmap();
  job.rop = rop;
  job.ax = gdi::BlitAxis::Make(c.x, c.cx, c.xs, c.cxs);
  job.ay = gdi::BlitAxis::Make(c.y, c.cy, c.ys, c.cys);
  job.kx = gdi::SourceSteps(job.ax, c.sw);
  job.ky = gdi::SourceSteps(job.ay, c.sh);
  job.jx = gdi::ClipArea(job.ax, c.dw, c.sw);
  job.jy = gdi::ClipArea(job.ay, c.dh, c.sh);
  return job;
}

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
    {"mirrored target", 45, 33, 11, 8, 10, 7, -11, -8, 0, 0, 45, 33},
    {"mirrored twice in x", 45, 33, 11, 8, 10, 0, -11, 8, 44, 0, -45, 33},
};

// Random pixels with flat blocks, in every source depth.
std::unique_ptr<Dib> Source(const StretchCase& c, int bits, std::mt19937& rng) {
  std::vector<uint32_t> table;
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits); ++i) table.push_back(rng() & 0xFFFFFF);
  }
  auto src = std::make_unique<Dib>(c.sw, c.sh, bits, table);
  src->Paint([&](int x, int y) {
    if ((x / 5 + y / 3) % 4 == 0) return 1u;
    return bits <= 8 ? static_cast<uint32_t>(rng() % table.size())
                     : static_cast<uint32_t>(rng() & 0xFFFFFF);
  });
  return src;
}

uint32_t Background(int x, int y) {
  return static_cast<uint32_t>(0xA5C3E1 ^ (x * 0x010305 + y * 0x070B0D)) & 0xFFFFFF;
}

class HalftoneOrder : public ::testing::TestWithParam<StretchCase> {};

TEST_P(HalftoneOrder, BothOrdersDrawTheSamePixels) {
  const StretchCase c = GetParam();
  std::mt19937 rng(c.sw * 131 + c.sh);
  for (int srcBits : {1, 8, 24, 32}) {
    const auto src = Source(c, srcBits, rng);
    for (int dstBits : {24, 32}) {
      for (gdi::Rop rop : {gdi::Rop::Copy, gdi::Rop::And, gdi::Rop::Or}) {
        Dib rows(c.dw, c.dh, dstBits), columns(c.dw, c.dh, dstBits);
        rows.Paint(Background);
        columns.Paint(Background);
        const gdi::BlitJob rowJob = JobOf(rows, *src, c, rop);
        const gdi::BlitJob columnJob = JobOf(columns, *src, c, rop);
        ASSERT_FALSE(rowJob.jx.Empty() || rowJob.jy.Empty()) << c.what;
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
  const auto src = Source(c, 24, rng);
  Dib viaBlt(c.dw, c.dh, 32), rows(c.dw, c.dh, 32);
  viaBlt.Paint(Background);
  rows.Paint(Background);
  gdi::SetStretchBltMode(viaBlt.dc(), gdi::HALFTONE);
  const bool old = gdi::SetFastPathsEnabled(false);
  const bool ok = gdi::StretchBlt(viaBlt.dc(), c.x, c.y, c.cx, c.cy, src->dc(), c.xs, c.ys, c.cxs,
                                  c.cys, gdi::SRCCOPY);
  gdi::SetFastPathsEnabled(old);
  ASSERT_TRUE(ok);
  const gdi::BlitJob job = JobOf(rows, *src, c, gdi::Rop::Copy);
  gdi::RunHalftoneRowsFirst(job, gdi::BuildTaps(job.ax, job.jx, job.kx),
                            gdi::BuildTaps(job.ay, job.jy, job.ky));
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
    gdi::HalftoneOrder order;
  };
  const Choice table[] = {
      {"tall strip to a small box", 3, 59137, 37, 91, gdi::HalftoneOrder::ColumnsFirst},
      {"wide strip to a small box", 59137, 3, 91, 37, gdi::HalftoneOrder::RowsFirst},
      {"tall frame, reduced", 40, 4000, 40, 100, gdi::HalftoneOrder::ColumnsFirst},
      {"wide frame, reduced", 4000, 40, 100, 40, gdi::HalftoneOrder::RowsFirst},
      {"narrow column widened", 1, 500, 300, 10, gdi::HalftoneOrder::ColumnsFirst},
      {"short row heightened", 500, 1, 10, 300, gdi::HalftoneOrder::RowsFirst},
  };
  for (const Choice& e : table) {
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
