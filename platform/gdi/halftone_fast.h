#pragma once
// Area averaging for stretches where every destination pixel covers at most
// three source pixels on each axis (any enlargement, reductions down to about
// half the size: a pixel of a scale s >= 1/2 covers 1/s <= 2 source pixels,
// which overlap at most three).
#include "platform/gdi/blit_job.h"
#include "platform/gdi/halftone_taps.h"

namespace gdi {

// Runs the stretch and returns true, or returns false (drawing nothing) where
// the taps do not fit or the build has no vector unit for it.
bool RunHalftoneTwoTaps(const BlitJob& job, const Taps& tx, const Taps& ty);

}  // namespace gdi
