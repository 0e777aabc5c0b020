#pragma once
// The general area-averaging stretch (any number of taps), in either order of
// its two separable passes. Both orders compute the same exact integer sums and
// round them once, so they draw the same pixels.
#include "platform/gdi/blit_job.h"
#include "platform/gdi/halftone_taps.h"

namespace gdi {

// Source rows filtered across first, then weighed down each destination row.
void RunHalftoneRowsFirst(const BlitJob& job, Taps tx, const Taps& ty);
// Source rows weighed down first (one weighed row at source width per
// destination row), then filtered across.
void RunHalftoneColumnsFirst(const BlitJob& job, const Taps& tx, const Taps& ty);

// Three planes of channel sums in 24 fraction bits (red, green, blue, each
// count long) rounded to 0x00RRGGBB values.
void PackHalftoneSums(uint32_t* values, const uint32_t* sums, int count);

}  // namespace gdi
