// PLACEHOLDER: replaced by the timer callback binding.
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
uintptr_t ucAniGIF::MakeCallbackThunk(int32_t, int32_t, int32_t, ucAniGIF*, bool) { return 0; }
void ucAniGIF::FreeCallbackThunk() {}
}  // namespace anigif
