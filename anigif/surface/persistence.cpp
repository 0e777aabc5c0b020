// The stored properties: fourteen keys written and read in a fixed order, with
// the GIF stream itself travelling under "GIF".
#include <memory>

#include "anigif/render/mirror_style.h"
#include "anigif/surface/ucAniGIF.h"

namespace anigif {

void ucAniGIF::OnWriteProperties(store::PropertyBag& bag) {
  bag.WriteProperty("GIF", GifBuffer);
  bag.WriteProperty("Delay", minFrameDelay_, int16_t{50});
  bag.WriteProperty("Stretch", stretchMode_, int32_t{1});
  bag.WriteProperty("Loops", ImageInfo_.Loops, int32_t{0});
  bag.WriteProperty("DelayLoad", delayAnimation_, int32_t{1});
  // The first-frame-mirrored marker is transient build state, not part of the
  // style; storing it would leave frame 1 unflipped after the next load.
  bag.WriteProperty("Mirror", render::WithoutFirstFrameMarker(mirrored_), int32_t{0});
  bag.WriteProperty("MouseIcon", host_.MouseIcon(), picture::PicturePtr{});
  bag.WriteProperty("MousePointer", host_.MousePointer(), int16_t{0});
  bag.WriteProperty("Enabled", host_.Enabled(), true);
  bag.WriteProperty("OffsetX", offsetX_, int32_t{0});
  bag.WriteProperty("OffsetY", offsetY_, int32_t{0});
  bag.WriteProperty("BkgFill", store::Color{static_cast<uint32_t>(solidBkgColor_)},
                    store::Color{0});
  bag.WriteProperty("BkgUsed", solidBkgColorUsed_, false);
  bag.WriteProperty("StepDelay", steppedDelay_, int32_t{0});
}

void ucAniGIF::OnReadProperties(const store::PropertyBag& bag) {
  // Values read replace the members without range tests or change notices;
  // a value that does not convert raises the store's conversion error here.
  GifBuffer = store::CByteArray(bag.ReadProperty("GIF", GifBuffer));
  // The stream is positioned from 1 everywhere; a store written elsewhere with
  // another index range would otherwise be cut into frames at shifted positions.
  if (GifBuffer.HasStorage() && (GifBuffer.Dimensions() != 1 || GifBuffer.LBound() != 1)) {
    GifBuffer = vb::ByteArray::FromBytes(1, GifBuffer.data(), GifBuffer.size());
  }
  minFrameDelay_ = store::CInt(bag.ReadProperty("Delay", minFrameDelay_));
  stretchMode_ = store::CLng(bag.ReadProperty("Stretch", int32_t{1}));
  delayAnimation_ = store::CLng(bag.ReadProperty("DelayLoad", int32_t{1}));
  if (delayAnimation_ == -1) delayAnimation_ = 1;  // stored as a true flag
  mirrored_ = store::CLng(bag.ReadProperty("Mirror", int32_t{0}));
  host_.SetEnabled(store::CBool(bag.ReadProperty("Enabled", true)));
  host_.SetMouseIcon(store::CPicture(bag.ReadProperty("MouseIcon", picture::PicturePtr{})));
  host_.SetMousePointer(store::CInt(bag.ReadProperty("MousePointer", int16_t{0})));
  solidBkgColor_ = static_cast<int32_t>(store::CColor(bag.ReadProperty("BkgFill", int32_t{0})));
  solidBkgColorUsed_ = store::CBool(bag.ReadProperty("BkgUsed", false));
  steppedDelay_ = store::CLng(bag.ReadProperty("StepDelay", int32_t{0}));
  offsetX_ = store::CLng(bag.ReadProperty("OffsetX", int32_t{0}));
  offsetY_ = store::CLng(bag.ReadProperty("OffsetY", int32_t{0}));

  // A handler raised by the load may destroy the control or load another GIF
  // into it; the stored count belongs to this stream only. The load's own
  // ClearGif moves the generation on by exactly one.
  const std::weak_ptr<int> alive = lifeToken_;
  const uint64_t generation = loadGeneration_ + 1;
  const bool loaded = LoadGifBuffer() != 0;
  if (alive.expired() || generation != loadGeneration_) return;
  if (loaded) {
    // Read last: every load resets Loops to the stream's own count.
    const int32_t loops = store::CLng(bag.ReadProperty("Loops", ImageInfo_.Loops));
    ImageInfo_.Loops = loops;
    loopsRemaining_ = loops;
  }
}

}  // namespace anigif
