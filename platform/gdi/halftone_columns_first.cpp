// The general area-averaging stretch with the vertical pass first: for each
// destination row its source rows are read at source width and weighed into
// one row of channel sums, which the horizontal taps then filter. The sums are
// the same exact integers as rows first (each product of a vertical and a
// horizontal weight with a channel value is added once, in a different order,
// and no partial sum exceeds the final one, at most 255 << 24), so the pixels
// are the same.
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/gdi/halftone_general.h"
#include "platform/gdi/halftone_runs.h"
#include "platform/gdi/halftone_taps.h"

namespace gdi {
namespace {

// Planes of weighed channel values (red, green, blue, each n long).
void Weigh(uint32_t* __restrict planes, const Rgb* __restrict colours, uint32_t w, int n) {
  uint32_t* __restrict red = planes;
  uint32_t* __restrict green = planes + n;
  uint32_t* __restrict blue = planes + 2 * n;
  for (int x = 0; x < n; ++x) {
    red[x] = w * ((colours[x] >> 16) & 0xFF);
    green[x] = w * ((colours[x] >> 8) & 0xFF);
    blue[x] = w * (colours[x] & 0xFF);
  }
}
void Accumulate(uint32_t* __restrict planes, const Rgb* __restrict colours, uint32_t w, int n) {
  uint32_t* __restrict red = planes;
  uint32_t* __restrict green = planes + n;
  uint32_t* __restrict blue = planes + 2 * n;
  for (int x = 0; x < n; ++x) {
    red[x] += w * ((colours[x] >> 16) & 0xFF);
    green[x] += w * ((colours[x] >> 8) & 0xFF);
    blue[x] += w * (colours[x] & 0xFF);
  }
}

// A narrow colour source (a tall strip) has many rows of a few pixels: each
// row's pixels are weighed straight from its bytes (B, G, R first), without a
// call and a row of colours between.
constexpr int kNarrowSpan = 32;

template <bool First>
void WeighBytes(uint32_t* __restrict planes, const uint8_t* __restrict p, ptrdiff_t advance,
                uint32_t w, int n) {
  uint32_t* __restrict red = planes;
  uint32_t* __restrict green = planes + n;
  uint32_t* __restrict blue = planes + 2 * n;
  for (int x = 0; x < n; ++x, p += advance) {
    if constexpr (First) {
      red[x] = w * p[2];
      green[x] = w * p[1];
      blue[x] = w * p[0];
    } else {
      red[x] += w * p[2];
      green[x] += w * p[1];
      blue[x] += w * p[0];
    }
  }
}

}  // namespace

void RunHalftoneColumnsFirst(const BlitJob& job, const Taps& tx, const Taps& ty) {
  const int count = static_cast<int>(job.jx.end - job.jx.first);
  const int firstColumn = static_cast<int>(job.FirstColumn());
  const int span = static_cast<int>(tx.highest - tx.lowest);
  const int sourceColumn = static_cast<int>(job.ax.SourceAt(tx.lowest));
  const int sourceStep = static_cast<int>(job.ax.sStep);
  // Neighbouring columns with equal taps (an enlargement repeats each source
  // pixel) get equal values: each run is filtered once, its value copied.
  std::vector<size_t> runStep;  // a step of each run, in destination column order
  std::vector<int32_t> runEnd;  // the column after each run
  for (int n = 0; n < count; ++n) {
    const size_t cj = static_cast<size_t>(job.StepAtColumn(n) - job.jx.first);
    if (runStep.empty() || !SameTaps(tx, runStep.back(), cj)) {
      runStep.push_back(cj);
      runEnd.push_back(n);
    }
    runEnd.back() = n + 1;
  }
  const int runs = static_cast<int>(runStep.size());
  const bool byRuns = runs < count;
  std::vector<Rgb> colours(span);
  std::vector<uint32_t> planes(3 * static_cast<size_t>(span));
  std::vector<uint32_t> sums(3 * static_cast<size_t>(runs));
  const bool direct = job.dst->bitCount == 32 && job.rop == Rop::Copy && !byRuns;
  std::vector<uint32_t> runValues(byRuns ? runs : 0);
  std::vector<uint32_t> values(direct || byRuns ? 0 : count);
  const uint32_t* red = planes.data();
  const uint32_t* green = red + span;
  const uint32_t* blue = green + span;
  const uint8_t* previous = nullptr;  // the row drawn before, in direct mode
  const int bytesPerPixel = job.src->bitCount / 8;
  const bool fromBytes = (bytesPerPixel == 3 || bytesPerPixel == 4) && span <= kNarrowSpan;
  const ptrdiff_t advance = static_cast<ptrdiff_t>(sourceStep) * bytesPerPixel;

  for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
    const size_t ri = static_cast<size_t>(i - job.jy.first);
    uint8_t* dstRow = job.dst->Row(static_cast<int>(job.ay.DestAt(i)));
    // A row with the taps of the row before (an enlargement repeats each source
    // row) has its values.
    if (ri > 0 && SameTaps(ty, ri - 1, ri)) {
      if (direct) {
        std::memcpy(reinterpret_cast<uint32_t*>(dstRow) + firstColumn,
                    reinterpret_cast<const uint32_t*>(previous) + firstColumn,
                    sizeof(uint32_t) * count);
        previous = dstRow;
      } else if (byRuns) {
        WriteRuns(job.dst->bitCount, dstRow, firstColumn, runValues.data(), runEnd.data(), runs,
                  job.rop, values);
      } else {
        WriteRow(job.dst->bitCount, dstRow, firstColumn, count, values.data(), job.rop);
      }
      continue;
    }
    for (int t = 0, taps = ty.Count(ri); t < taps; ++t) {
      const uint32_t w = ty.weights[ty.begin[ri] + t];
      const int64_t k = ty.first[ri] + t;
      const uint8_t* row = job.src->Row(static_cast<int>(job.ay.SourceAt(k)));
      if (fromBytes) {
        const uint8_t* p = row + static_cast<ptrdiff_t>(sourceColumn) * bytesPerPixel;
        if (t == 0) {
          WeighBytes<true>(planes.data(), p, advance, w, span);
        } else {
          WeighBytes<false>(planes.data(), p, advance, w, span);
        }
        continue;
      }
      ReadColours(*job.src, row, sourceColumn, sourceStep, span, colours.data());
      if (t == 0) {
        Weigh(planes.data(), colours.data(), w, span);
      } else {
        Accumulate(planes.data(), colours.data(), w, span);
      }
    }
    for (int n = 0; n < runs; ++n) {
      const size_t cj = runStep[n];
      const size_t at = static_cast<size_t>(tx.first[cj] - tx.lowest);
      const uint32_t* w = tx.weights.data() + tx.begin[cj];
      uint32_t r = 0, g = 0, b = 0;
      for (int t = 0, taps = tx.Count(cj); t < taps; ++t) {
        r += w[t] * red[at + t];
        g += w[t] * green[at + t];
        b += w[t] * blue[at + t];
      }
      sums[n] = r;
      sums[runs + n] = g;
      sums[2 * static_cast<size_t>(runs) + n] = b;
    }
    if (direct) {
      PackHalftoneSums(reinterpret_cast<uint32_t*>(dstRow) + firstColumn, sums.data(), count);
      previous = dstRow;
      continue;
    }
    if (byRuns) {
      PackHalftoneSums(runValues.data(), sums.data(), runs);
      WriteRuns(job.dst->bitCount, dstRow, firstColumn, runValues.data(), runEnd.data(), runs,
                job.rop, values);
    } else {
      PackHalftoneSums(values.data(), sums.data(), count);
      WriteRow(job.dst->bitCount, dstRow, firstColumn, count, values.data(), job.rop);
    }
  }
}

}  // namespace gdi
