// Area-averaging stretch: each destination pixel is the box-filtered mean of
// the source pixels it covers, with fractional coverage at the edges. Weights
// are computed once per axis and sum to exactly 1 << 12 per destination step,
// so a flat colour comes out unchanged and every sum fits in 32 bits
// (255 << 24 plus the rounding half). Those exact sums make the order of the
// two passes free: each stretch takes the cheaper one.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/blit_job.h"
#include "platform/gdi/fast_paths.h"
#include "platform/gdi/halftone_fast.h"
#include "platform/gdi/halftone_general.h"
#include "platform/gdi/halftone_order.h"
#include "platform/gdi/halftone_taps.h"

namespace gdi {
namespace {

// Source rows filtered horizontally (three weighted channel sums per destination
// column), kept for the few destination rows that share them.
class FilteredRows {
 public:
  FilteredRows(const BlitJob& job, const Taps& tx, int slots)
      : job_(job), tx_(tx), count_(static_cast<int>(job.jx.end - job.jx.first)) {
    span_ = static_cast<int>(tx.highest - tx.lowest);
    colours_.resize(span_);
    tags_.assign(slots, INT64_MIN);
    rows_.resize(static_cast<size_t>(slots) * 3 * count_);
  }

  // The filtered row of source step k, in destination column order.
  const uint32_t* Row(int64_t k) {
    const size_t slot = static_cast<size_t>(k % static_cast<int64_t>(tags_.size()));
    uint32_t* out = rows_.data() + slot * 3 * count_;  // planes: red, green, blue
    if (tags_[slot] == k) return out;
    tags_[slot] = k;
    ReadColours(*job_.src, job_.src->Row(static_cast<int>(job_.ay.SourceAt(k))),
                static_cast<int>(job_.ax.SourceAt(tx_.lowest)), static_cast<int>(job_.ax.sStep),
                span_, colours_.data());
    switch (tx_.maxTaps) {
      case 1:
        Filter<1>(out);
        break;
      case 2:
        Filter<2>(out);
        break;
      case 3:
        Filter<3>(out);
        break;
      case 4:
        Filter<4>(out);
        break;
      default:
        Filter<0>(out);
    }
    return out;
  }

 private:
  // Weighted channel sums per destination column; Taps > 0 is the tap count of
  // every column (shorter ones padded with zero weights), 0 reads each count.
  template <int Taps>
  void Filter(uint32_t* out) const {
    uint32_t* __restrict red = out;
    uint32_t* __restrict green = out + count_;
    uint32_t* __restrict blue = out + 2 * count_;
    for (int n = 0; n < count_; ++n) {
      const size_t cj = static_cast<size_t>(job_.StepAtColumn(n) - job_.jx.first);
      const Rgb* c = colours_.data() + (tx_.first[cj] - tx_.lowest);
      const uint32_t* w = tx_.weights.data() + tx_.begin[cj];
      const int taps = Taps > 0 ? Taps : tx_.Count(cj);
      uint32_t r = 0, g = 0, b = 0;
      for (int t = 0; t < taps; ++t) {
        r += w[t] * ((c[t] >> 16) & 0xFF);
        g += w[t] * ((c[t] >> 8) & 0xFF);
        b += w[t] * (c[t] & 0xFF);
      }
      red[n] = r;
      green[n] = g;
      blue[n] = b;
    }
  }

  const BlitJob& job_;
  const Taps& tx_;
  int count_;
  int span_ = 0;
  std::vector<Rgb> colours_;
  std::vector<int64_t> tags_;
  std::vector<uint32_t> rows_;
};

// Row loops kept apart, on unaliased buffers and in fixed blocks of eight, so
// that the compiler vectorises them also at -O2.
void Weigh(uint32_t* __restrict sums, const uint32_t* __restrict row, uint32_t w, int n) {
  int m = 0;
  for (; m + 8 <= n; m += 8)
    for (int l = 0; l < 8; ++l) sums[m + l] = w * row[m + l];
  for (; m < n; ++m) sums[m] = w * row[m];
}
void Accumulate(uint32_t* __restrict sums, const uint32_t* __restrict row, uint32_t w, int n) {
  int m = 0;
  for (; m + 8 <= n; m += 8)
    for (int l = 0; l < 8; ++l) sums[m + l] += w * row[m + l];
  for (; m < n; ++m) sums[m] += w * row[m];
}
}  // namespace

void PackHalftoneSums(uint32_t* __restrict values, const uint32_t* __restrict sums, int count) {
  constexpr int shift = 2 * kWeightBits;
  constexpr uint32_t half = 1u << (shift - 1);
  const uint32_t* __restrict red = sums;
  const uint32_t* __restrict green = sums + count;
  const uint32_t* __restrict blue = sums + 2 * count;
  const auto one = [&](int n) {
    return ((red[n] + half) >> shift) << 16 | ((green[n] + half) >> shift) << 8 |
           ((blue[n] + half) >> shift);
  };
  int n = 0;
  for (; n + 8 <= count; n += 8)
    for (int l = 0; l < 8; ++l) values[n + l] = one(n + l);
  for (; n < count; ++n) values[n] = one(n);
}

void RunHalftone(const BlitJob& job) {
  Taps tx = BuildTaps(job.ax, job.jx, job.kx);
  const Taps ty = BuildTaps(job.ay, job.jy, job.ky);
  if (FastPathsEnabled() && RunHalftoneTwoTaps(job, tx, ty)) return;
  if (CheaperHalftoneOrder(tx, ty) == HalftoneOrder::ColumnsFirst) {
    RunHalftoneColumnsFirst(job, tx, ty);
  } else {
    RunHalftoneRowsFirst(job, std::move(tx), ty);
  }
}

void RunHalftoneRowsFirst(const BlitJob& job, Taps tx, const Taps& ty) {
  if (tx.maxTaps <= 4) PadTaps(tx);  // fixed-length horizontal taps
  const int count = static_cast<int>(job.jx.end - job.jx.first);
  const int firstColumn = static_cast<int>(job.FirstColumn());
  // Consecutive destination rows share at most two source rows at their edges.
  FilteredRows rows(job, tx, std::clamp(ty.maxTaps + 1, 3, 8));
  std::vector<uint32_t> sums(3 * static_cast<size_t>(count));
  const bool direct = job.dst->bitCount == 32 && job.rop == Rop::Copy;
  std::vector<uint32_t> values(direct ? 0 : count);

  const uint8_t* previous = nullptr;  // the row drawn before, in direct mode
  for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
    const size_t ri = static_cast<size_t>(i - job.jy.first);
    // A row with the taps of the row before (an enlargement repeats each source
    // row) has its values.
    const bool repeat = ri > 0 && SameTaps(ty, ri - 1, ri);
    for (int t = 0, taps = repeat ? 0 : ty.Count(ri); t < taps; ++t) {
      const uint32_t w = ty.weights[ty.begin[ri] + t];
      const uint32_t* filtered = rows.Row(ty.first[ri] + t);
      if (t == 0) {
        Weigh(sums.data(), filtered, w, 3 * count);
      } else {
        Accumulate(sums.data(), filtered, w, 3 * count);
      }
    }
    uint8_t* dstRow = job.dst->Row(static_cast<int>(job.ay.DestAt(i)));
    uint32_t* dstPixels = reinterpret_cast<uint32_t*>(dstRow) + firstColumn;
    if (direct) {
      if (repeat) {
        std::memcpy(dstPixels, reinterpret_cast<const uint32_t*>(previous) + firstColumn,
                    sizeof(uint32_t) * count);
      } else {
        PackHalftoneSums(dstPixels, sums.data(), count);
      }
      previous = dstRow;
    } else {
      if (!repeat) PackHalftoneSums(values.data(), sums.data(), count);
      WriteRow(job.dst->bitCount, dstRow, firstColumn, count, values.data(), job.rop);
    }
  }
}

}  // namespace gdi
