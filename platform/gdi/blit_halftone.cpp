// Area-averaging stretch: each destination pixel is the box-filtered mean of
// the source pixels it covers, with fractional coverage at the edges. Weights
// are computed once per axis and sum to exactly 1 << 14 per destination step,
// so a flat colour comes out unchanged.
#include <algorithm>
#include <vector>

#include "platform/gdi/blit_job.h"

namespace gdi {
namespace {

constexpr int kWeightBits = 14;
constexpr uint32_t kWeightOne = 1u << kWeightBits;

struct Taps {
  std::vector<int64_t> first;   // per destination step: first source step
  std::vector<uint32_t> begin;  // per destination step: index of its first weight
  std::vector<uint32_t> weights;
  int64_t lowest = 0, highest = 0;  // source steps used: [lowest, highest)

  int Count(size_t n) const { return static_cast<int>(begin[n + 1] - begin[n]); }
};

Taps BuildTaps(const BlitAxis& a, StepRange j, StepRange valid) {
  using Wide = __int128;
  Taps t;
  t.lowest = INT64_MAX;
  t.highest = INT64_MIN;
  for (int64_t step = j.first; step < j.end; ++step) {
    const int64_t k0 = std::max(a.AreaFirst(step), valid.first);
    const int64_t k1 = std::min(a.AreaEnd(step), valid.end);
    // Coverage in units of 1 / (dCount * sCount) of a source pixel.
    const Wide lo = Wide{step} * a.sCount, hi = Wide{step + 1} * a.sCount;
    const size_t base = t.weights.size();
    Wide total = 0;
    std::vector<Wide> overlap;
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
  }
  t.begin.push_back(static_cast<uint32_t>(t.weights.size()));
  return t;
}

}  // namespace

void RunHalftone(const BlitJob& job) {
  const Taps tx = BuildTaps(job.ax, job.jx, job.kx);
  const Taps ty = BuildTaps(job.ay, job.jy, job.ky);
  const int count = static_cast<int>(job.jx.end - job.jx.first);
  const int firstColumn = static_cast<int>(job.FirstColumn());
  const int span = static_cast<int>(tx.highest - tx.lowest);
  const int spanFirst = static_cast<int>(job.ax.SourceAt(tx.lowest));
  const int spanStep = static_cast<int>(job.ax.sStep);

  std::vector<Rgb> colours(span);
  std::vector<uint32_t> accR(span), accG(span), accB(span);
  std::vector<uint32_t> values(count);

  for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
    // Vertical pass: weighted sums of the covered source rows, per source column.
    std::fill(accR.begin(), accR.end(), 0u);
    std::fill(accG.begin(), accG.end(), 0u);
    std::fill(accB.begin(), accB.end(), 0u);
    const size_t ri = static_cast<size_t>(i - job.jy.first);
    for (int t = 0; t < ty.Count(ri); ++t) {
      const uint32_t w = ty.weights[ty.begin[ri] + t];
      const int64_t k = ty.first[ri] + t;
      ReadColours(*job.src, job.src->Row(static_cast<int>(job.ay.SourceAt(k))), spanFirst, spanStep,
                  span, colours.data());
      for (int n = 0; n < span; ++n) {
        const Rgb c = colours[n];
        accR[n] += w * ((c >> 16) & 0xFF);
        accG[n] += w * ((c >> 8) & 0xFF);
        accB[n] += w * (c & 0xFF);
      }
    }
    // Horizontal pass, in destination column order.
    for (int n = 0; n < count; ++n) {
      const size_t cj = static_cast<size_t>(job.StepAtColumn(n) - job.jx.first);
      uint64_t r = 0, g = 0, b = 0;
      const int base = static_cast<int>(tx.first[cj] - tx.lowest);
      for (int t = 0; t < tx.Count(cj); ++t) {
        const uint64_t w = tx.weights[tx.begin[cj] + t];
        r += w * accR[base + t];
        g += w * accG[base + t];
        b += w * accB[base + t];
      }
      constexpr int shift = 2 * kWeightBits;
      constexpr uint64_t half = uint64_t{1} << (shift - 1);
      values[n] = static_cast<uint32_t>(((r + half) >> shift) << 16 | ((g + half) >> shift) << 8 |
                                        ((b + half) >> shift));
    }
    WriteRow(job.dst->bitCount, job.dst->Row(static_cast<int>(job.ay.DestAt(i))), firstColumn,
             count, values.data(), job.rop);
  }
}

}  // namespace gdi
