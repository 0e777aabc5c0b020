// Unscaled and nearest-neighbour blits, a row at a time.
#include <vector>

#include "platform/gdi/blit_job.h"
#include "platform/gdi/fast_paths.h"
#include "platform/gdi/row_kernels.h"

namespace gdi {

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
    for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
      const int64_t k = job.ay.Scaled() ? job.ay.NearestStep(i) : i;
      kernel.Run(job.src->Row(static_cast<int>(job.ay.SourceAt(k))), runFirst,
                 job.dst->Row(static_cast<int>(job.ay.DestAt(i))), firstColumn, count);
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
