/*
 * Turns the coordinates and signed extents of a stretch into step ranges that stay inside both
 * bitmaps. Make sets up the axis, Steps clips a run of positions to a bitmap, and the two Clip
 * functions search for the destination steps whose source steps exist. The searches rely on the
 * step formulas never decreasing as j grows.
 */
#include "platform/gdi/blit_axis.h"

#include <algorithm>

namespace gdi {
namespace {

using Wide = __int128;

int64_t Abs64(int v) {
  // Widened before negating, because the lowest int has no positive counterpart in 32 bits.
  return v < 0 ? -int64_t{v} : int64_t{v};
}

// First value in [lo, hi] for which a monotone predicate holds (hi if none below it).
template <typename Pred>
int64_t FirstTrue(int64_t lo, int64_t hi, Pred pred) {
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (pred(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

StepRange Steps(int64_t start, int64_t step, int64_t count, int64_t limit) {
  StepRange r;
  if (step > 0) {
    r.first = -start;
    r.end = limit - start;
  } else {
    // Start 5 going left with limit 4 gives [2, 6), which are positions 3 down to 0. After the
    // clamps, end may lie below first; Empty() covers that.
    r.first = start - limit + 1;
    r.end = start + 1;
  }
  r.first = std::max<int64_t>(r.first, 0);
  r.end = std::min<int64_t>(r.end, count);
  return r;
}

}  // namespace

BlitAxis BlitAxis::Make(int d, int dExtent, int s, int sExtent) {
  BlitAxis a;
  a.dStart = d;
  a.dStep = dExtent < 0 ? -1 : 1;
  a.dCount = Abs64(dExtent);
  a.sStart = s;
  a.sStep = sExtent < 0 ? -1 : 1;
  a.sCount = Abs64(sExtent);
  return a;
}

int64_t BlitAxis::NearestStep(int64_t j) const {
  // With 5 source and 2 destination steps, j = 0 gives 5 / 4 = 1 and j = 1 gives 15 / 4 = 3.
  return static_cast<int64_t>((Wide{2} * j + 1) * sCount / (Wide{2} * dCount));
}

// Counts are at most 2^31 and 0 <= j <= dCount, so these stay below 2^63 in
// 64 bits (NearestStep's 2j + 1 would not).
int64_t BlitAxis::AreaFirst(int64_t j) const {
  return j * sCount / dCount;
}

int64_t BlitAxis::AreaEnd(int64_t j) const {
  // Rounds up, so a partly covered source step counts: 5 onto 2 gives [0, 3) and [2, 5), sharing
  // step 2.
  return ((j + 1) * sCount + dCount - 1) / dCount;
}

StepRange DestSteps(const BlitAxis& a, int64_t dLimit) {
  return Steps(a.dStart, a.dStep, a.dCount, dLimit);
}

StepRange SourceSteps(const BlitAxis& a, int64_t sLimit) {
  return Steps(a.sStart, a.sStep, a.sCount, sLimit);
}

StepRange ClipNearest(const BlitAxis& a, int64_t dLimit, int64_t sLimit) {
  StepRange d = DestSteps(a, dLimit);
  const StepRange k = SourceSteps(a, sLimit);
  if (d.Empty() || k.Empty()) return StepRange{};
  const int64_t first =
      FirstTrue(0, a.dCount, [&](int64_t j) { return a.NearestStep(j) >= k.first; });
  const int64_t end = FirstTrue(0, a.dCount, [&](int64_t j) { return a.NearestStep(j) >= k.end; });
  return StepRange{std::max(d.first, first), std::min(d.end, end)};
}

StepRange ClipArea(const BlitAxis& a, int64_t dLimit, int64_t sLimit) {
  StepRange d = DestSteps(a, dLimit);
  const StepRange k = SourceSteps(a, sLimit);
  if (d.Empty() || k.Empty()) return StepRange{};
  // A partial overlap is enough here: 5 onto 2 with sStart -2 keeps j = 0, which covers step 2,
  // while ClipNearest drops it because it reads step 1.
  const int64_t first = FirstTrue(0, a.dCount, [&](int64_t j) { return a.AreaEnd(j) > k.first; });
  const int64_t end = FirstTrue(0, a.dCount, [&](int64_t j) { return a.AreaFirst(j) >= k.end; });
  return StepRange{std::max(d.first, first), std::min(d.end, end)};
}

}  // namespace gdi
