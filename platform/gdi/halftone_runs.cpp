/*
 * Writes runs of equal pixels into one destination row. A 32-bit row is filled in place, run by
 * run; other depths have the runs expanded into scratch and passed to WriteRow, which does the
 * packing.
 */
#include "platform/gdi/halftone_runs.h"

#include <algorithm>

namespace gdi {
namespace {

template <typename Combine>
void Fill32(uint32_t* __restrict d, const uint32_t* values, const int32_t* ends, int runs,
            Combine combine) {
  int32_t x = 0;
  for (int r = 0; r < runs; ++r) {
    const uint32_t v = values[r];
    const int32_t end = ends[r];
    // Fixed blocks of eight: vectorised also at -O2.
    for (; x + 8 <= end; x += 8)
      for (int l = 0; l < 8; ++l) d[x + l] = combine(d[x + l], v) & 0xFFFFFFu;
    // Finishes the run; x carries over to the next one, so runs shorter than eight columns use
    // only this loop.
    for (; x < end; ++x) d[x] = combine(d[x], v) & 0xFFFFFFu;
  }
}

}  // namespace

void WriteRuns(int bitCount, uint8_t* row, int x0, const uint32_t* values, const int32_t* ends,
               int runs, Rop rop, std::vector<uint32_t>& scratch) {
  if (runs <= 0) return;
  if (bitCount == 32) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row) + x0;
    switch (rop) {
      case Rop::Copy: {
        int32_t x = 0;
        // x must take the finished run's end before r advances; in the other order x would equal
        // the next run's end and that fill would be empty.
        for (int r = 0; r < runs; x = ends[r], ++r) std::fill(d + x, d + ends[r], values[r]);
        return;
      }
      case Rop::And:
        Fill32(d, values, ends, runs, [](uint32_t a, uint32_t b) { return a & b; });
        return;
      case Rop::Or:
        Fill32(d, values, ends, runs, [](uint32_t a, uint32_t b) { return a | b; });
        return;
    }
  }
  const int count = ends[runs - 1];
  scratch.resize(static_cast<size_t>(count));
  int32_t x = 0;
  for (int r = 0; r < runs; x = ends[r], ++r) {
    std::fill(scratch.begin() + x, scratch.begin() + ends[r], values[r]);
  }
  WriteRow(bitCount, row, x0, count, scratch.data(), rop);
}

}  // namespace gdi
