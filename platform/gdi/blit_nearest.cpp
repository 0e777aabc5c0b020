// Unscaled and nearest-neighbour blits, a row at a time.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi/blit_job.h"
#include "platform/gdi/fast_paths.h"
#include "platform/gdi/row_kernels.h"

namespace gdi {
namespace {

void PrefetchBytes(const uint8_t* first, const uint8_t* end) {
  constexpr uintptr_t kLine = 64;
  const uintptr_t last = reinterpret_cast<uintptr_t>(end - 1);
  for (uintptr_t a = reinterpret_cast<uintptr_t>(first) & ~(kLine - 1); a <= last; a += kLine) {
    __builtin_prefetch(reinterpret_cast<const void*>(a));
  }
}

}  // namespace

void RunNearest(const BlitJob& job) {
  const int count = static_cast<int>(job.jx.end - job.jx.first);
  const int firstColumn = static_cast<int>(job.FirstColumn());
  RowConverter convert(*job.src, *job.dst);

  // Source columns in the order of the destination columns: a run with step +1
  // or -1 when unscaled, a column map when scaled.
  const bool unscaled = !job.ax.Scaled();
  int runFirst = 0, runStep = 1;
  std::vector<int> columns;
  if (unscaled) {
    runFirst = static_cast<int>(job.ax.SourceAt(job.StepAtColumn(0)));
    runStep = static_cast<int>(job.ax.sStep * job.ax.dStep);
  } else {
    columns.resize(count);
    for (int n = 0; n < count; ++n) {
      columns[n] = static_cast<int>(job.ax.SourceAt(job.ax.NearestStep(job.StepAtColumn(n))));
    }
  }

  // Unscaled and unmirrored: a fused kernel reads and writes the rows directly.
  RowKernel kernel;
  if (unscaled && runStep == 1 && FastPathsEnabled() &&
      kernel.Prepare(*job.src, *job.dst, job.rop, convert.Translation())) {
    const auto sourceRow = [&](int64_t i) {
      const int64_t k = job.ay.Scaled() ? job.ay.NearestStep(i) : i;
      return job.src->Row(static_cast<int>(job.ay.SourceAt(k)));
    };
    // The run's bytes in a source row. A small frame in the strip is a few
    // cache lines in each of its long rows, which the hardware does not see as
    // a stream: the rows ahead are asked for, the first ones before the loop.
    // Longer runs are streams the hardware follows, and asking for them as
    // well only slows their loads.
    const size_t runStart = static_cast<size_t>(runFirst) * job.src->bitCount / 8;
    const size_t runEnd = (static_cast<size_t>(runFirst + count) * job.src->bitCount + 7) / 8;
    constexpr size_t kShortRun = 256;
    const bool prefetch = runEnd > runStart && runEnd - runStart <= kShortRun &&
                          2 * (runEnd - runStart) < job.src->stride;
    constexpr int64_t kRowsAhead = 8;
    const auto ask = [&](int64_t i) {
      const uint8_t* row = sourceRow(i);
      PrefetchBytes(row + runStart, row + runEnd);
    };
    for (int64_t i = job.jy.first; prefetch && i < std::min(job.jy.end, job.jy.first + kRowsAhead);
         ++i) {
      ask(i);
    }
    for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
      if (prefetch && i + kRowsAhead < job.jy.end) ask(i + kRowsAhead);
      kernel.Run(sourceRow(i), runFirst, job.dst->Row(static_cast<int>(job.ay.DestAt(i))),
                 firstColumn, count);
    }
    return;
  }

  const bool direct = job.dst->bitCount == 32 && job.rop == Rop::Copy;
  std::vector<uint32_t> values(direct ? 0 : count);
  for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
    const int64_t k = job.ay.Scaled() ? job.ay.NearestStep(i) : i;
    const uint8_t* srcRow = job.src->Row(static_cast<int>(job.ay.SourceAt(k)));
    uint8_t* dstRow = job.dst->Row(static_cast<int>(job.ay.DestAt(i)));
    uint32_t* out = direct ? reinterpret_cast<uint32_t*>(dstRow) + firstColumn : values.data();
    if (unscaled) {
      convert.Run(srcRow, runFirst, runStep, count, out);
    } else {
      convert.Mapped(srcRow, columns.data(), count, out);
    }
    if (!direct) WriteRow(job.dst->bitCount, dstRow, firstColumn, count, out, job.rop);
  }
}

}  // namespace gdi
