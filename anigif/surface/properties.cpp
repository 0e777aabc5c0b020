// The properties that no other subsystem owns: AnimatedGIF (setter),
// CurrentFrame, Enabled, FrameCount, MinFrameDelay, Loops, LoopsRemaining,
// DelayAnimation, MouseIcon, MousePointer and SteppedDelay.
#include <cstdint>
#include <limits>

#include "anigif/render/stretch_rules.h"
#include "anigif/surface/ucAniGIF.h"

namespace anigif {

namespace {
constexpr int32_t kMinFrameDelayLow = 10;
constexpr int32_t kMinFrameDelayHigh = 32700;

// Range tests treat 32-bit values as unsigned, so negatives fall outside.
bool InRange(int32_t value, uint32_t high) {
  return static_cast<uint32_t>(value) <= high;
}
}  // namespace

picture::PicturePtr ucAniGIF::AnimatedGIF() {
  if (currentFrame_ == 0) return nullptr;
  return ExportFramePicture(currentFrame_);
}

void ucAniGIF::AnimatedGIF(picture::PicturePtr aGif) {
  if (UserMode()) return;
  if (!aGif) {
    GifBuffer.Erase();
  } else {
    // Our picture objects keep their source file's bytes and hand them out
    // directly, which serves in place of reading them back out of a store.
    const std::vector<uint8_t>& source = aGif->SourceBytes();
    if (source.empty()) {
      GifBuffer.Erase();
    } else {
      GifBuffer = vb::ByteArray::FromBytes(1, source.data(), source.size());
    }
  }
  const int32_t n = LoadGifBuffer();
  if (n != 0 && !UserMode()) {
    const int32_t saved = stretchMode_;
    stretchMode_ = kStretchNatural;
    ResizeHandler();
    stretchMode_ = saved;
    ImageInfo_.ScaleX = 1.0f;
    ImageInfo_.ScaleY = 1.0f;
  }
  host_.Refresh();
  host_.PropertyChanged("AnimatedGIF");
}

int32_t ucAniGIF::CurrentFrame() const {
  return currentFrame_;
}

bool ucAniGIF::Enabled() const {
  return host_.Enabled();
}

void ucAniGIF::Enabled(bool Enable) {
  host_.SetEnabled(Enable);
  host_.PropertyChanged("Enabled");
}

int32_t ucAniGIF::FrameCount() const {
  return currentFrame_ == 0 ? 0 : Frames.Count();
}

void ucAniGIF::FrameCount(int32_t) {}

int32_t ucAniGIF::MinFrameDelay() const {
  return minFrameDelay_;
}

void ucAniGIF::MinFrameDelay(int32_t Delay) {
  if (Delay < kMinFrameDelayLow) Delay = kMinFrameDelayLow;
  if (Delay > kMinFrameDelayHigh) Delay = kMinFrameDelayHigh;
  if (Delay == minFrameDelay_) return;
  minFrameDelay_ = static_cast<int16_t>(Delay);
  host_.PropertyChanged("Delay");
}

int32_t ucAniGIF::Loops() const {
  return ImageInfo_.Loops;
}

void ucAniGIF::Loops(int32_t Count) {
  // Compared before the absolute value is taken, so -3 over a stored 3 notifies.
  if (Count == ImageInfo_.Loops) return;
  if (Count == std::numeric_limits<int32_t>::min()) vb::RaiseOverflow();
  ImageInfo_.Loops = Count < 0 ? -Count : Count;
  host_.PropertyChanged("Loops");
}

int32_t ucAniGIF::LoopsRemaining() const {
  if (currentFrame_ == 0) return 0;
  if (ImageInfo_.Loops == 0) return std::numeric_limits<int32_t>::max();
  return loopsRemaining_;
}

int32_t ucAniGIF::DelayAnimation() const {
  return delayAnimation_;
}

void ucAniGIF::DelayAnimation(int32_t Mode) {
  if (!InRange(Mode, 3) || Mode == delayAnimation_) return;
  delayAnimation_ = Mode;
  host_.PropertyChanged("DelayAnimation");
}

picture::PicturePtr ucAniGIF::MouseIcon() const {
  return host_.MouseIcon();
}

void ucAniGIF::MouseIcon(picture::PicturePtr MousePic) {
  const bool none = !MousePic;
  try {
    host_.SetMouseIcon(std::move(MousePic));
  } catch (const vb::RuntimeError&) {
  }
  if (none) {
    try {
      host_.SetMousePointer(0);
    } catch (const vb::RuntimeError&) {
    }
  }
  host_.PropertyChanged("MouseIcon");
}

int32_t ucAniGIF::MousePointer() const {
  return host_.MousePointer();
}

void ucAniGIF::MousePointer(int32_t Pointer) {
  // A value outside 16 bits fails its conversion; the error is swallowed.
  if (Pointer < std::numeric_limits<int16_t>::min() ||
      Pointer > std::numeric_limits<int16_t>::max()) {
    return;
  }
  try {
    host_.SetMousePointer(static_cast<int16_t>(Pointer));
  } catch (const vb::RuntimeError&) {
  }
}

int32_t ucAniGIF::SteppedDelay() const {
  return steppedDelay_;
}

void ucAniGIF::SteppedDelay(int32_t newDelay) {
  steppedDelay_ = newDelay < 1 ? 0 : newDelay;
}

}  // namespace anigif
