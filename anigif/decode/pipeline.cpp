// PLACEHOLDER: replaced by the load pipeline (LoadGifBuffer, ClearGif, CopyGifBytes).
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
int32_t ucAniGIF::LoadGifBuffer() { return 0; }
void ucAniGIF::ClearGif() {}
void ucAniGIF::CopyGifBytes(const vb::ByteArray&, int32_t) {}
int32_t ucAniGIF::ParseGifStreamIntoMembers() { return 0; }
}  // namespace anigif
