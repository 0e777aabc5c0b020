// PLACEHOLDER: replaced by scaling and placement.
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
void ucAniGIF::ComputeStretch(int32_t&, int32_t&, float&, float&) {}
void ucAniGIF::ResizeHandler() {}
void ucAniGIF::OnResize() { ResizeHandler(); }
int32_t ucAniGIF::Stretch() const { return stretchMode_; }
void ucAniGIF::Stretch(int32_t) {}
int32_t ucAniGIF::OffsetX() const { return offsetX_; }
void ucAniGIF::OffsetX(int32_t v) { offsetX_ = v; }
int32_t ucAniGIF::OffsetY() const { return offsetY_; }
void ucAniGIF::OffsetY(int32_t v) { offsetY_ = v; }
int32_t ucAniGIF::ActualWidth() const { return 0; }
int32_t ucAniGIF::ActualHeight() const { return 0; }
}  // namespace anigif
