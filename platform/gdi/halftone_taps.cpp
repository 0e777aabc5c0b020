/*
 * Computes the weights with which source pixels are averaged into each destination step, from
 * exact integer overlaps. The weights of all steps lie in one array indexed by begin, whose extra
 * last entry closes the final step. Padding rewrites that layout in place, and the run helpers
 * compare neighbouring steps.
 */
#include "platform/gdi/halftone_taps.h"

#include <algorithm>

namespace gdi {

void PadTaps(Taps& t) {
  std::vector<uint32_t> weights;
  const size_t steps = t.first.size();
  for (size_t n = 0; n < steps; ++n) {
    const int count = t.Count(n);
    // With highest 10 and maxTaps 3, a two-tap step starting at 8 shifts by 1: it then starts at 7
    // with weights 0, w0, w1.
    const int64_t shift = std::max<int64_t>(0, t.first[n] + t.maxTaps - t.highest);
    const size_t begin = weights.size();
    weights.resize(begin + t.maxTaps, 0);
    for (int k = 0; k < count; ++k) weights[begin + shift + k] = t.weights[t.begin[n] + k];
    t.first[n] -= shift;
    // Overwritten only now, because Count(n) and the copy above still need the old offset.
    t.begin[n] = static_cast<uint32_t>(begin);
  }
  t.begin[steps] = static_cast<uint32_t>(weights.size());
  t.weights = std::move(weights);
}

bool SameTaps(const Taps& t, size_t a, size_t b) {
  const int count = t.Count(a);
  if (t.first[a] != t.first[b] || count != t.Count(b)) return false;
  return std::equal(t.weights.begin() + t.begin[a], t.weights.begin() + t.begin[a] + count,
                    t.weights.begin() + t.begin[b]);
}

size_t TapsOfRuns(const Taps& t) {
  size_t taps = 0;
  for (size_t n = 0; n < t.first.size(); ++n) {
    if (n == 0 || !SameTaps(t, n - 1, n)) taps += static_cast<size_t>(t.Count(n));
  }
  return taps;
}

Taps BuildTaps(const BlitAxis& a, StepRange j, StepRange valid) {
  // Extents are at most 2^31 on each side, so every product below stays under
  // 2^63: no 128-bit arithmetic.
  using Wide = int64_t;
  Taps t;
  t.lowest = INT64_MAX;
  t.highest = INT64_MIN;
  std::vector<Wide> overlap;
  const size_t steps = static_cast<size_t>(std::max<int64_t>(j.end - j.first, 0));
  t.first.reserve(steps);
  t.begin.reserve(steps + 1);
  t.weights.reserve(steps * static_cast<size_t>(std::min<int64_t>(a.sCount / a.dCount + 2, 64)));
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
      // Rounding down keeps the sum at or below kWeightOne. For 3 source pixels onto 2, step 0
      // overlaps pixels 0 and 1 by 2 and 1, giving 2730 and 1365.
      const auto w = static_cast<uint32_t>(overlap[n] * kWeightOne / total);
      t.weights.push_back(w);
      sum += w;
      if (overlap[n] > overlap[largest]) largest = n;
    }
    // The largest tap takes the rounding remainder, 1 in that example, making 2731. Each step
    // therefore needs at least one source pixel inside valid.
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

}  // namespace gdi
