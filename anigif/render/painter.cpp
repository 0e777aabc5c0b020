// PLACEHOLDER: replaced by the frame painter.
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
void ucAniGIF::OnPaint() {}
void ucAniGIF::Refresh() { host_.Refresh(); }
bool ucAniGIF::DrawFrame(int32_t, gdi::HDC) { return false; }
void ucAniGIF::BlitFrame(int32_t, gdi::HDC, bool, int32_t, int32_t, int32_t, int32_t) {}
void ucAniGIF::UpdateCanvas(int32_t, bool, std::vector<uint8_t>&, std::vector<uint8_t>&) {}
void ucAniGIF::MirrorFrames(int32_t, bool, bool) {}
void ucAniGIF::LoadStripColors(const int32_t*, int32_t) {}
int32_t ucAniGIF::Mirrored() const { return mirrored_; }
void ucAniGIF::Mirrored(int32_t) {}
int32_t ucAniGIF::SolidBkgColor() const { return solidBkgColor_; }
void ucAniGIF::SolidBkgColor(int32_t v) { solidBkgColor_ = v; }
bool ucAniGIF::SolidBkgColorUsed() const { return solidBkgColorUsed_; }
void ucAniGIF::SolidBkgColorUsed(bool v) { solidBkgColorUsed_ = v; }
}  // namespace anigif
