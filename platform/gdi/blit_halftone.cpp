// Area-averaging stretch: each destination pixel is the box-filtered mean of
// the source pixels it covers, with fractional coverage at the edges. Weights
// are computed once per axis and sum to exactly 1 << 12 per destination step,
// so a flat colour comes out unchanged and every sum fits in 32 bits
// (255 << 24 plus the rounding half).
#include <algorithm>
#include <vector>

#include "platform/gdi/blit_job.h"

namespace gdi {
namespace {

constexpr int kWeightBits = 12;
constexpr uint32_t kWeightOne = 1u << kWeightBits;

struct Taps {
  std::vector<int64_t> first;   // per destination step: first source step
  std::vector<uint32_t> begin;  // per destination step: index of its first weight
  std::vector<uint32_t> weights;
  int64_t lowest = 0, highest = 0;  // source steps used: [lowest, highest)
  int maxTaps = 0;

  int Count(size_t n) const { return static_cast<int>(begin[n + 1] - begin[n]); }
};

// Gives every step maxTaps taps, the extra ones with weight 0, moving a step's
// first tap back where the padding would pass the last source step used.
void PadTaps(Taps& t) {
  std::vector<uint32_t> weights;
  const size_t steps = t.first.size();
  for (size_t n = 0; n < steps; ++n) {
    const int count = t.Count(n);
    const int64_t shift = std::max<int64_t>(0, t.first[n] + t.maxTaps - t.highest);
    const size_t begin = weights.size();
    weights.resize(begin + t.maxTaps, 0);
    for (int k = 0; k < count; ++k) weights[begin + shift + k] = t.weights[t.begin[n] + k];
    t.first[n] -= shift;
    t.begin[n] = static_cast<uint32_t>(begin);
  }
  t.begin[steps] = static_cast<uint32_t>(weights.size());
  t.weights = std::move(weights);
}

Taps BuildTaps(const BlitAxis& a, StepRange j, StepRange valid) {
  using Wide = __int128;
  Taps t;
  t.lowest = INT64_MAX;
  t.highest = INT64_MIN;
  std::vector<Wide> overlap;
  for (int64_t step = j.first; step < j.end; ++step) {
    const int64_t k0 = std::max(a.AreaFirst(step), valid.first);
    const int64_t k1 = std::min(a.AreaEnd(step), valid.end);
    // Coverage in units of 1 / dCount of a source pixel; only existing pixels count.
    const Wide lo = Wide{step} * a.sCount, hi = Wide{step + 1} * a.sCount;
    const size_t base = t.weights.size();
    Wide total = 0;
    overlap.clear();
    for (int64_t k = k0; k < k1; ++k) {
      const Wide o = std::min(hi, Wide{k + 1} * a.dCount) - std::max(lo, Wide{k} * a.dCount);
      overlap.push_back(o);
      total += o;
    }
    uint32_t sum = 0;
    size_t largest = 0;
    for (size_t n = 0; n < overlap.size(); ++n) {
      const auto w = static_cast<uint32_t>(overlap[n] * kWeightOne / total);
      t.weights.push_back(w);
      sum += w;
      if (overlap[n] > overlap[largest]) largest = n;
    }
    t.weights[base + largest] += kWeightOne - sum;
    t.first.push_back(k0);
    t.begin.push_back(static_cast<uint32_t>(base));
    t.lowest = std::min(t.lowest, k0);
    t.highest = std::max(t.highest, k1);
    t.maxTaps = std::max(t.maxTaps, static_cast<int>(k1 - k0));
  }
  t.begin.push_back(static_cast<uint32_t>(t.weights.size()));
  return t;
}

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
void Pack(uint32_t* __restrict values, const uint32_t* __restrict sums, int count) {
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

}  // namespace

void RunHalftone(const BlitJob& job) {
  Taps tx = BuildTaps(job.ax, job.jx, job.kx);
  if (tx.maxTaps <= 4) PadTaps(tx);  // fixed-length horizontal taps
  const Taps ty = BuildTaps(job.ay, job.jy, job.ky);
  const int count = static_cast<int>(job.jx.end - job.jx.first);
  const int firstColumn = static_cast<int>(job.FirstColumn());
  // Consecutive destination rows share at most two source rows at their edges.
  FilteredRows rows(job, tx, std::clamp(ty.maxTaps + 1, 3, 8));
  std::vector<uint32_t> sums(3 * static_cast<size_t>(count));
  const bool direct = job.dst->bitCount == 32 && job.rop == Rop::Copy;
  std::vector<uint32_t> values(direct ? 0 : count);

  for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
    const size_t ri = static_cast<size_t>(i - job.jy.first);
    for (int t = 0, taps = ty.Count(ri); t < taps; ++t) {
      const uint32_t w = ty.weights[ty.begin[ri] + t];
      const uint32_t* filtered = rows.Row(ty.first[ri] + t);
      if (t == 0) {
        Weigh(sums.data(), filtered, w, 3 * count);
      } else {
        Accumulate(sums.data(), filtered, w, 3 * count);
      }
    }
    uint8_t* dstRow = job.dst->Row(static_cast<int>(job.ay.DestAt(i)));
    if (direct) {
      Pack(reinterpret_cast<uint32_t*>(dstRow) + firstColumn, sums.data(), count);
    } else {
      Pack(values.data(), sums.data(), count);
      WriteRow(job.dst->bitCount, dstRow, firstColumn, count, values.data(), job.rop);
    }
  }
}

}  // namespace gdi
