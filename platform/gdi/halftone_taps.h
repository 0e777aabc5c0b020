#pragma once
// Per-axis weights of the area-averaging stretch: for each destination step the
// source steps it covers and their coverage, in 12-bit fixed point summing to
// exactly 1 << 12, so a flat colour comes out unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/blit_axis.h"

namespace gdi {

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

// Whether steps a and b read the same source steps with the same weights (and
// so give the same value in every row or column).
bool SameTaps(const Taps& t, size_t a, size_t b);
// The weights of the steps that start a run of equal neighbours: what is left
// to compute when each run is computed once.
size_t TapsOfRuns(const Taps& t);

// Weights of destination steps j over the source steps inside valid.
Taps BuildTaps(const BlitAxis& a, StepRange j, StepRange valid);
// Gives every step maxTaps taps, the extra ones with weight 0, moving a step's
// first tap back where the padding would pass the last source step used.
void PadTaps(Taps& t);

}  // namespace gdi
