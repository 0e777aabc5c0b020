// BitBlt and StretchBlt: validation, clipping to both bitmaps, the copy of an
// overlapping source, and the choice between nearest and area-averaging.
#include <algorithm>
#include <cstring>

#include "platform/gdi/blit_job.h"
#include "platform/gdi/dib_layout.h"
#include "platform/gdi/halftone_cache.h"

namespace gdi {
namespace {

// Leaves *out untouched for a raster operation it does not know; Blit then fails before drawing.
bool RopOf(DWORD rop, Rop* out) {
  switch (rop) {
    case SRCCOPY:
      *out = Rop::Copy;
      return true;
    case SRCAND:
      *out = Rop::And;
      return true;
    case SRCPAINT:
      *out = Rop::Or;
      return true;
    default:
      return false;
  }
}

// Source steps actually read on one axis (inside the source).
StepRange ReadSteps(const BlitAxis& a, StepRange j, StepRange valid, bool area) {
  // Needs a non-empty j, since the last step is taken from j.end - 1. With 5 source steps onto 2
  // destination steps, averaging reads [0, 5), while nearest picks steps 1 and 3 and so reads [1,
  // 4).
  StepRange k;
  if (area) {
    k.first = a.AreaFirst(j.first);
    k.end = a.AreaEnd(j.end - 1);
  } else if (a.Scaled()) {
    k.first = a.NearestStep(j.first);
    k.end = a.NearestStep(j.end - 1) + 1;
  } else {
    k = j;
  }
  return StepRange{std::max(k.first, valid.first), std::min(k.end, valid.end)};
}

// Copies the source area a blit reads when source and destination are the same
// bitmap, so overlapping areas read the pixels as they were before the blit.
// The job's source axes are moved to the copy's coordinates.
void SnapshotSource(BlitJob& job, bool area, BitmapObject* copy) {
  const BitmapObject& src = *job.src;
  const StepRange kx = ReadSteps(job.ax, job.jx, job.kx, area);
  const StepRange ky = ReadSteps(job.ay, job.jy, job.ky, area);
  const auto column = [&](int64_t k) { return job.ax.SourceAt(k); };
  const auto row = [&](int64_t k) { return job.ay.SourceAt(k); };
  // On a mirrored axis the first step is the rightmost column or lowest row, so both ends are
  // compared to get the smaller and larger coordinate.
  int64_t x0 = std::min(column(kx.first), column(kx.end - 1));
  int64_t x1 = std::max(column(kx.first), column(kx.end - 1)) + 1;
  const int64_t y0 = std::min(row(ky.first), row(ky.end - 1));
  const int64_t y1 = std::max(row(ky.first), row(ky.end - 1)) + 1;
  if (src.bitCount == 1) {  // whole bytes of 1-bit rows: keep full rows
    x0 = 0;
    x1 = src.width;
  }
  copy->width = static_cast<int>(x1 - x0);
  copy->height = static_cast<int>(y1 - y0);
  copy->bitCount = src.bitCount;
  copy->topDown = true;
  copy->stride = DibStride(src.bitCount, copy->width);
  copy->storage = PixelMemory::Zeroed(copy->stride / 4 * copy->height);
  copy->bits = reinterpret_cast<uint8_t*>(copy->storage.get());
  // The colour table goes along so that indexed pixels in the copy still stand for the same
  // colours.
  copy->colorCount = src.colorCount;
  std::copy(src.colors, src.colors + 256, copy->colors);
  const size_t offset = static_cast<size_t>(x0) * src.bitCount / 8;
  const size_t bytes =
      src.bitCount == 1 ? copy->stride : static_cast<size_t>(copy->width) * src.bitCount / 8;
  for (int64_t y = y0; y < y1; ++y) {
    std::memcpy(copy->Row(static_cast<int>(y - y0)), src.Row(static_cast<int>(y)) + offset, bytes);
  }
  job.src = copy;
  // Only positions move; step numbers keep their meaning. With sStart 10 and steps [2, 6) read, x0
  // is 12 and sStart becomes -2, so step 2 falls on column 0 of the copy.
  job.ax.sStart -= x0;
  job.ay.sStart -= y0;
}

// One blit of src's pixels into dst, clipped to both bitmaps.
void BlitBitmap(BitmapObject* dst, BitmapObject* src, bool halftoneMode, int x, int y, int cx,
                int cy, int xs, int ys, int cxs, int cys, Rop rop) {
  BlitJob job;
  job.rop = rop;
  job.dst = dst;
  job.src = src;
  job.ax = BlitAxis::Make(x, cx, xs, cxs);
  job.ay = BlitAxis::Make(y, cy, ys, cys);
  // Averaging needs HALFTONE mode, a destination of 24 bits or more and a change of size on at
  // least one axis. Everything else goes to nearest, which maps step j to source step j where the
  // counts are equal.
  const bool area = halftoneMode && job.dst->bitCount >= 24 && (job.ax.Scaled() || job.ay.Scaled());
  job.kx = SourceSteps(job.ax, job.src->width);
  job.ky = SourceSteps(job.ay, job.src->height);
  if (area) {
    job.jx = ClipArea(job.ax, job.dst->width, job.src->width);
    job.jy = ClipArea(job.ay, job.dst->height, job.src->height);
  } else {
    job.jx = ClipNearest(job.ax, job.dst->width, job.src->width);
    job.jy = ClipNearest(job.ay, job.dst->height, job.src->height);
  }
  if (job.jx.Empty() || job.jy.Empty()) return;

  BitmapObject copy;
  // The snapshot must come after clipping, because it copies just what the clipped steps read. The
  // destination ranges stay valid, but the source ranges are worked out again against the smaller
  // copy. The copy is a local that job.src now points to, so it has to outlive the run below.
  if (job.src == job.dst) {
    SnapshotSource(job, area, &copy);
    job.kx = SourceSteps(job.ax, copy.width);
    job.ky = SourceSteps(job.ay, copy.height);
  }
  // The cache hangs on the source bitmap, so a job reading the temporary copy must not use it. It
  // is created at the first averaged blit from that bitmap.
  if (area && job.src == src && HalftoneReuseEnabled()) {
    if (!src->halftoneCache) src->halftoneCache = std::make_shared<HalftoneCache>();
    src->halftoneCache->Run(job);
  } else if (area) {
    RunHalftone(job);
  } else {
    RunNearest(job);
  }
}

BOOL Blit(HDC dstHandle, int x, int y, int cx, int cy, HDC srcHandle, int xs, int ys, int cxs,
          int cys, DWORD ropCode) {
  DcObject* dd = registry::FindDc(dstHandle);
  DcObject* sd = registry::FindDc(srcHandle);
  Rop rop = Rop::Copy;
  if (dd == nullptr || sd == nullptr || !RopOf(ropCode, &rop)) return FALSE_;
  // Tested after the handles and the operation, so an empty blit with a bad handle still fails.
  // Zero extents must not go further: the step formulas divide by the destination count.
  if (cx == 0 || cy == 0 || cxs == 0 || cys == 0) return TRUE_;
  const bool halftone = dd->stretchMode == HALFTONE;
  BlitBitmap(dd->bitmap, sd->bitmap, halftone, x, y, cx, cy, xs, ys, cxs, cys, rop);
  if (BitmapObject* twin = DrawingTwin(*dd)) {
    // The first blit has already changed dd->bitmap. When a bitmap is blitted onto itself, the
    // twin therefore reads its own pixels, which also makes BlitBitmap take a snapshot for it.
    BitmapObject* src = sd->bitmap == dd->bitmap ? twin : sd->bitmap;
    BlitBitmap(twin, src, halftone, x, y, cx, cy, xs, ys, cxs, cys, rop);
  }
  return TRUE_;
}

}  // namespace

// Passing the same extents for source and destination leaves both axes unscaled, so averaging is
// never chosen. A negative extent reverses both sides and mirrors nothing: cx -3 at x 5 and x1 9
// writes columns 5, 4, 3 from 9, 8, 7.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  return Blit(dst, x, y, cx, cy, src, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xs, int ys, int cxs, int cys,
                DWORD rop) {
  return Blit(dst, x, y, cx, cy, src, xs, ys, cxs, cys, rop);
}

}  // namespace gdi
