// PLACEHOLDER: replaced by the load sources.
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
bool ucAniGIF::LoadAnimatedGIF_File(const std::string&) { return false; }
void ucAniGIF::LoadAnimatedGIF_Remote(const std::string&) {}
bool ucAniGIF::LoadAnimatedGIF_Array(vb::ByteArray&) { return false; }
bool ucAniGIF::IsAnsiPath(const std::string&) const { return true; }
void ucAniGIF::OnAsyncReadProgress(host::AsyncProperty&) {}
void ucAniGIF::OnAsyncReadComplete(host::AsyncProperty&) {}
}  // namespace anigif
