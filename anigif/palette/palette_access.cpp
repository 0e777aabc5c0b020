// PLACEHOLDER: replaced by palette access.
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
bool ucAniGIF::GetPalette(int32_t, vb::LongArray&) { return false; }
bool ucAniGIF::SetPalette(int32_t, const vb::LongArray&) { return false; }
bool ucAniGIF::CacheColorTables() { return false; }
bool ucAniGIF::RestoreColorTables(bool) { return false; }
}  // namespace anigif
