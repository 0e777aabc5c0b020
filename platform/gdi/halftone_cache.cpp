/*
 * Repeats an area-averaging stretch from kept results instead of filtering the whole source again.
 * Run tells three cases apart: a new geometry is only noted and filtered directly, its first
 * repeat goes through Fill, and later repeats go through TakeChangedRows and, if something
 * changed, Refilter. Both repeat cases end in Combine, which writes the kept values to the job's
 * destination. Fill has to come first because it sizes the buffers and sets the tap ranges, byte
 * window and path choice that the other steps read.
 */
#include "platform/gdi/halftone_cache.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/fast_paths.h"
#include "platform/gdi/halftone_fast.h"
#include "platform/gdi/halftone_general.h"
#include "platform/gdi/halftone_order.h"
#include "platform/gdi/halftone_taps.h"

namespace gdi {
namespace {

bool SameAxis(const BlitAxis& a, const BlitAxis& b) {
  return a.dStart == b.dStart && a.dStep == b.dStep && a.dCount == b.dCount &&
         a.sStart == b.sStart && a.sStep == b.sStep && a.sCount == b.sCount;
}
bool SameRange(StepRange a, StepRange b) {
  return a.first == b.first && a.end == b.end;
}

size_t Columns(const BlitJob& job) {
  return static_cast<size_t>(job.jx.end - job.jx.first);
}
size_t Rows(const BlitJob& job) {
  return static_cast<size_t>(job.jy.end - job.jy.first);
}

// The fast path and the general one may differ by a level in a channel, so a
// stretch computed in parts takes the path the whole stretch would take.
bool TakesFastPath(const Taps& tx, const Taps& ty) {
  return FastPathsEnabled() && tx.maxTaps <= 3 && ty.maxTaps <= 3;
}

// The vertical taps are built for job.jy alone, so a part may pick another pass order than the
// whole stretch would; both orders give the same pixels. When the fast call returns false, as in a
// build without SSE2, the general filter does the work.
void StretchRows(const BlitJob& job, const Taps& tx, bool fast) {
  const Taps ty = BuildTaps(job.ay, job.jy, job.ky);
  if (fast && RunHalftoneTwoTaps(job, tx, ty)) return;
  if (CheaperHalftoneOrder(tx, ty) == HalftoneOrder::ColumnsFirst) {
    RunHalftoneColumnsFirst(job, tx, ty);
  } else {
    RunHalftoneRowsFirst(job, tx, ty);
  }
}

bool reuseEnabled = true;

template <typename T>
void Release(std::vector<T>& v) {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<T>().swap(v);
}

}  // namespace

bool SetHalftoneReuseEnabled(bool enabled) {
  const bool old = reuseEnabled;
  reuseEnabled = enabled;
  return old;
}

bool HalftoneReuseEnabled() {
  return reuseEnabled;
}

bool HalftoneCache::Key::operator==(const Key& o) const {
  return SameAxis(ax, o.ax) && SameAxis(ay, o.ay) && SameRange(jx, o.jx) && SameRange(jy, o.jy) &&
         SameRange(kx, o.kx) && SameRange(ky, o.ky) && bitCount == o.bitCount && fast == o.fast;
}

// The raster operation and the destination bitmap stay out of the key, because the kept values are
// plain colours and Combine applies both afterwards. The fast-path setting is in it, since
// switching it can change the values.
HalftoneCache::Key HalftoneCache::KeyOf(const BlitJob& job) {
  Key k;
  k.ax = job.ax;
  k.ay = job.ay;
  k.jx = job.jx;
  k.jy = job.jy;
  k.kx = job.kx;
  k.ky = job.ky;
  k.bitCount = job.src->bitCount;
  k.fast = FastPathsEnabled();
  return k;
}

size_t HalftoneCache::HeldBytes() const {
  return values_.capacity() * sizeof(uint32_t) + source_.capacity() +
         colours_.capacity() * sizeof(uint32_t) + tapFirst_.capacity() * sizeof(int64_t) +
         tapEnd_.capacity() * sizeof(int64_t);
}

void HalftoneCache::Run(const BlitJob& job) {
  // Exactly 16 MiB is still cached: 2048 x 2048 values of 4 bytes pass, one more row does not.
  // Clearing seen_ makes the next small stretch count as a first one.
  if (Columns(job) * Rows(job) * sizeof(uint32_t) > kLimitBytes) {
    seen_ = held_ = false;
    Release(values_);
    Release(source_);
    Release(colours_);
    Release(changed_);
    Release(tapFirst_);
    Release(tapEnd_);
    RunHalftone(job);
    return;
  }
  const Key key = KeyOf(job);
  if (!seen_ || !(key == key_)) {
    // A first stretch, or one of another geometry: nothing to reuse. The
    // buffers stay for the next repeat (frames of a strip stretched in turn,
    // each drawn into a see-through host's twin too, change geometry every
    // frame).
    key_ = key;
    seen_ = true;
    held_ = false;
    RunHalftone(job);
    return;
  }
  if (!held_) {
    Fill(job);
  } else if (TakeChangedRows(job)) {
    // A row is filtered again if any source step in its tap range changed. With lowest_ 10 and
    // taps [12, 14), it looks at changed_[2] and changed_[3].
    std::vector<bool> rows(Rows(job), false);
    for (size_t r = 0; r < rows.size(); ++r) {
      for (int64_t k = tapFirst_[r]; k < tapEnd_[r] && !rows[r]; ++k) {
        rows[r] = changed_[static_cast<size_t>(k - lowest_)];
      }
    }
    Refilter(job, rows);
  }
  // Needed even when no source row changed, as the destination may hold other pixels by now.
  Combine(job);
}

void HalftoneCache::Fill(const BlitJob& job) {
  const BitmapObject& src = *job.src;
  const Taps tx = BuildTaps(job.ax, job.jx, job.kx);
  const Taps ty = BuildTaps(job.ay, job.jy, job.ky);
  fast_ = TakesFastPath(tx, ty);
  lowest_ = ty.lowest;
  highest_ = ty.highest;
  tapFirst_.resize(Rows(job));
  tapEnd_.resize(Rows(job));
  for (size_t r = 0; r < Rows(job); ++r) {
    tapFirst_[r] = ty.first[r];
    tapEnd_[r] = ty.first[r] + ty.Count(r);
  }
  // The bytes of each source row the stretch reads, whole bytes of 1-bit rows.
  const int64_t a = job.ax.SourceAt(tx.lowest), b = job.ax.SourceAt(tx.highest - 1);
  // A mirrored axis walks the source from right to left, so the lowest step may be the rightmost
  // column.
  const int64_t left = std::min(a, b), right = std::max(a, b);
  if (src.bitCount == 1) {
    // Columns 5 to 17 lie in bytes 0 to 2, giving offset 0 and 3 bytes.
    rowOffset_ = static_cast<size_t>(left >> 3);
    rowBytes_ = static_cast<size_t>(right >> 3) + 1 - rowOffset_;
  } else {
    const size_t bytesPerPixel = static_cast<size_t>(src.bitCount) / 8;
    rowOffset_ = static_cast<size_t>(left) * bytesPerPixel;
    rowBytes_ = static_cast<size_t>(right - left + 1) * bytesPerPixel;
  }
  const size_t steps = static_cast<size_t>(highest_ - lowest_);
  source_.resize(steps * rowBytes_);
  for (size_t s = 0; s < steps; ++s) {
    const uint8_t* row = src.Row(static_cast<int>(job.ay.SourceAt(lowest_ + int64_t(s))));
    std::memcpy(source_.data() + s * rowBytes_, row + rowOffset_, rowBytes_);
  }
  // Deeper bitmaps leave this empty, and TakeChangedRows then skips the table comparison.
  colours_.assign(src.colors, src.colors + (src.bitCount <= 8 ? 256 : 0));
  changed_.assign(steps, false);
  values_.resize(Columns(job) * Rows(job));
  Refilter(job, std::vector<bool>(Rows(job), true));
  held_ = true;
}

bool HalftoneCache::TakeChangedRows(const BlitJob& job) {
  const BitmapObject& src = *job.src;
  const bool table = src.bitCount <= 8 && !std::equal(colours_.begin(), colours_.end(), src.colors);
  if (table) std::copy(src.colors, src.colors + 256, colours_.begin());
  bool any = false;
  for (size_t s = 0; s < changed_.size(); ++s) {
    const uint8_t* row =
        src.Row(static_cast<int>(job.ay.SourceAt(lowest_ + static_cast<int64_t>(s)))) + rowOffset_;
    uint8_t* kept = source_.data() + s * rowBytes_;
    // For 1-bit rows the compared bytes can include pixels beside the stretch; a change there only
    // costs a needless refilter.
    const bool differs = std::memcmp(row, kept, rowBytes_) != 0;
    if (differs) std::memcpy(kept, row, rowBytes_);
    changed_[s] = table || differs;
    any = any || changed_[s];
  }
  return any;
}

void HalftoneCache::Refilter(const BlitJob& job, const std::vector<bool>& rows) {
  const size_t columns = Columns(job);
  // The values as a top-down 32-bit bitmap of the drawn box: destination step
  // (column n, row r) at (n, r).
  BitmapObject image;
  image.width = static_cast<int>(columns);
  image.height = static_cast<int>(Rows(job));
  image.bitCount = 32;
  image.topDown = true;
  image.stride = columns * sizeof(uint32_t);
  image.bits = reinterpret_cast<uint8_t*>(values_.data());
  BlitJob part = job;
  part.dst = &image;
  part.rop = Rop::Copy;
  // Shifts the leftmost drawn column to 0 and keeps the direction, so mirrored stretches still
  // land in destination column order.
  part.ax.dStart -= job.FirstColumn();
  part.ay.dStart = -job.jy.first;
  part.ay.dStep = 1;
  const Taps tx = BuildTaps(job.ax, job.jx, job.kx);
  for (size_t r = 0; r < rows.size();) {
    if (!rows[r]) {
      ++r;
      continue;
    }
    // Adjacent marked rows go in one call. With jy.first 5, the marks 0,1,1,0,1 give the step
    // ranges [6, 8) and [9, 10).
    size_t end = r;
    while (end < rows.size() && rows[end]) ++end;
    part.jy = StepRange{job.jy.first + static_cast<int64_t>(r), job.jy.first + int64_t(end)};
    StretchRows(part, tx, fast_);
    r = end;
  }
}

void HalftoneCache::Combine(const BlitJob& job) const {
  const size_t columns = Columns(job);
  const int firstColumn = static_cast<int>(job.FirstColumn());
  for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
    const uint32_t* values = values_.data() + static_cast<size_t>(i - job.jy.first) * columns;
    // Values are stored by step, so the job's own DestAt places each row, whichever way the
    // vertical axis runs.
    WriteRow(job.dst->bitCount, job.dst->Row(static_cast<int>(job.ay.DestAt(i))), firstColumn,
             static_cast<int>(columns), values, job.rop);
  }
}

}  // namespace gdi
