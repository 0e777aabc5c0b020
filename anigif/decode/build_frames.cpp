// PLACEHOLDER: replaced by frame materialization.
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
bool ucAniGIF::BuildFrames(bool&) { return false; }
void ucAniGIF::BuildFrame(int32_t) {}
bool ucAniGIF::CreateCanvas(bool&) { return false; }
void ucAniGIF::CompleteBuild() {}
}  // namespace anigif
