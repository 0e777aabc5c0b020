// PLACEHOLDER: replaced by the property interface.
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
picture::PicturePtr ucAniGIF::AnimatedGIF() { return currentFrame_ == 0 ? nullptr : ExportFramePicture(currentFrame_); }
void ucAniGIF::AnimatedGIF(picture::PicturePtr) {}
int32_t ucAniGIF::CurrentFrame() const { return currentFrame_; }
bool ucAniGIF::Enabled() const { return host_.Enabled(); }
void ucAniGIF::Enabled(bool e) { host_.SetEnabled(e); }
int32_t ucAniGIF::FrameCount() const { return currentFrame_ == 0 ? 0 : Frames.Count(); }
void ucAniGIF::FrameCount(int32_t) {}
int32_t ucAniGIF::MinFrameDelay() const { return minFrameDelay_; }
void ucAniGIF::MinFrameDelay(int32_t) {}
int32_t ucAniGIF::Loops() const { return ImageInfo_.Loops; }
void ucAniGIF::Loops(int32_t) {}
int32_t ucAniGIF::LoopsRemaining() const { return 0; }
int32_t ucAniGIF::DelayAnimation() const { return delayAnimation_; }
void ucAniGIF::DelayAnimation(int32_t) {}
picture::PicturePtr ucAniGIF::MouseIcon() const { return host_.MouseIcon(); }
void ucAniGIF::MouseIcon(picture::PicturePtr) {}
int32_t ucAniGIF::MousePointer() const { return host_.MousePointer(); }
void ucAniGIF::MousePointer(int32_t) {}
int32_t ucAniGIF::SteppedDelay() const { return steppedDelay_; }
void ucAniGIF::SteppedDelay(int32_t) {}
}  // namespace anigif
