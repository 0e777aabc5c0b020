#pragma once
// A clipped blit ready to run: destination, source and the drawn steps per axis.
#include "platform/gdi/blit_axis.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_convert.h"

namespace gdi {

struct BlitJob {
  BitmapObject* dst = nullptr;
  const BitmapObject* src = nullptr;
  BlitAxis ax, ay;
  StepRange jx, jy;  // destination steps drawn, already clipped to both bitmaps
  StepRange kx, ky;  // source steps that lie inside the source
  Rop rop = Rop::Copy;

  // Leftmost destination column drawn, and the step j drawn at column offset n from it.
  int64_t FirstColumn() const { return ax.dStep > 0 ? ax.DestAt(jx.first) : ax.DestAt(jx.end - 1); }
  int64_t StepAtColumn(int64_t n) const { return ax.dStep > 0 ? jx.first + n : jx.end - 1 - n; }
};

// Nearest-neighbour (and unscaled) copy.
void RunNearest(const BlitJob& job);
// Area-averaging copy into a 24- or 32-bit destination.
void RunHalftone(const BlitJob& job);

}  // namespace gdi
