#pragma once
// Area-averaging stretches repeated from one source bitmap. A control that
// paints every frame stretches the same picture again and again, and an
// animation changes only a few of its rows from one frame to the next (a
// see-through host even paints each frame twice). The cache keeps the
// stretched values of the last stretch and a copy of the source bytes it read;
// the next stretch with the same geometry compares the source row by row and
// filters again only the destination rows whose source rows changed, then
// combines all values into the destination. The comparison is of the bytes
// themselves, so writes straight into a DIB section's bits are seen, and the
// pixels drawn are exactly those of an uncached stretch.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/blit_job.h"

namespace gdi {

// On by default. Off, every stretch filters its whole source: what benchmarks
// of the filter itself measure. Returns the previous setting.
bool SetHalftoneReuseEnabled(bool enabled);
bool HalftoneReuseEnabled();

class HalftoneCache {
 public:
  // Runs the stretch, through the cache from the second stretch of the same
  // geometry on. The job reads the pixels of the bitmap that owns this cache
  // (not a snapshot of them).
  void Run(const BlitJob& job);

  // Bytes held for values and the source copy: 0 until a repeat, then kept
  // (and reused) until a stretch too large to cache.
  size_t HeldBytes() const;

  // Stretches whose values would take more bytes run uncached and let every buffer go.
  static constexpr size_t kLimitBytes = size_t{16} << 20;

 private:
  struct Key {
    BlitAxis ax, ay;
    StepRange jx, jy, kx, ky;
    int bitCount = 0;
    bool fast = false;
    bool operator==(const Key&) const;
  };
  static Key KeyOf(const BlitJob& job);

  void Fill(const BlitJob& job);
  // Marks the source steps whose bytes changed (all of them when the colour
  // table did) and takes the new bytes; true if any changed.
  bool TakeChangedRows(const BlitJob& job);
  void Refilter(const BlitJob& job, const std::vector<bool>& rows);
  void Combine(const BlitJob& job) const;

  bool seen_ = false;  // the key belongs to a stretch that ran (cached or not)
  bool held_ = false;  // values_ and source_ hold that stretch's results
  bool fast_ = false;  // the path the whole stretch takes
  Key key_;
  // Source bytes read, per source step from lowest_: rowBytes_ each.
  int64_t lowest_ = 0, highest_ = 0;
  size_t rowOffset_ = 0, rowBytes_ = 0;
  std::vector<uint8_t> source_;
  std::vector<uint32_t> colours_;  // the source's colour table as last read
  std::vector<bool> changed_;      // per source step, filled by TakeChangedRows
  // Per destination row, the source steps its taps read: [tapFirst_, tapEnd_).
  std::vector<int64_t> tapFirst_, tapEnd_;
  // Values per destination step: rows of jx's width, in destination column order.
  std::vector<uint32_t> values_;
};

}  // namespace gdi
