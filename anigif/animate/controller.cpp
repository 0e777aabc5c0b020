// PLACEHOLDER: replaced by the animation controller.
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
int32_t ucAniGIF::Action() const { return animationState_; }
void ucAniGIF::Action(int32_t) {}
bool ucAniGIF::SetAnimationTimer(int32_t Mode) {
  if (Mode == 0) animationState_ = 0;
  return false;
}
int32_t ucAniGIF::FrameDelay(int32_t) const { return 0; }
int32_t ucAniGIF::TimerTick(user::HWND, uint32_t, uintptr_t, uint32_t) { return 0; }
int32_t ucAniGIF::DeferredBuildTick(user::HWND, uint32_t, uintptr_t, uint32_t) { return 0; }
void ucAniGIF::OnShow() {}
void ucAniGIF::OnHide() {}
}  // namespace anigif
