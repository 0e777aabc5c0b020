#pragma once
// One axis of a stretching copy: which destination steps are drawn and which
// source steps feed them, clipped so that neither bitmap is left.
//
// Destination step j (0 <= j < dCount) lies at dStart + dStep * j; source step k
// (0 <= k < sCount) at sStart + sStep * k. A negative extent makes the step -1,
// so the first step is the given coordinate and the run goes left (or up): that
// is how negative extents mirror.
#include <cstdint>

namespace gdi {

struct BlitAxis {
  int64_t dStart = 0, dStep = 1, dCount = 0;
  int64_t sStart = 0, sStep = 1, sCount = 0;

  static BlitAxis Make(int d, int dExtent, int s, int sExtent);
  bool Scaled() const { return dCount != sCount; }
  // Nearest-neighbour source step for destination step j (pixel centres).
  int64_t NearestStep(int64_t j) const;
  // Source steps that destination step j covers: [AreaFirst(j), AreaEnd(j)).
  int64_t AreaFirst(int64_t j) const;
  int64_t AreaEnd(int64_t j) const;
  int64_t DestAt(int64_t j) const { return dStart + dStep * j; }
  int64_t SourceAt(int64_t k) const { return sStart + sStep * k; }
};

struct StepRange {
  int64_t first = 0, end = 0;  // [first, end)
  bool Empty() const { return end <= first; }
};

// Steps j whose destination position lies in [0, dLimit): the destination clip.
StepRange DestSteps(const BlitAxis& a, int64_t dLimit);
// Steps k whose source position lies in [0, sLimit).
StepRange SourceSteps(const BlitAxis& a, int64_t sLimit);
// Destination steps drawn by nearest-neighbour: inside the destination and
// reading a source pixel that exists.
StepRange ClipNearest(const BlitAxis& a, int64_t dLimit, int64_t sLimit);
// Destination steps drawn by area averaging: inside the destination and
// covering at least one source pixel that exists.
StepRange ClipArea(const BlitAxis& a, int64_t dLimit, int64_t sLimit);

}  // namespace gdi
