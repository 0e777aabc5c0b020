// Mirroring: frames are flipped in place in the strip (and the canvas with its
// mask), by the difference between the style they stand at and the target, so
// the same call applies a style to fresh frames and changes one style to another.
#include <algorithm>

#include "anigif/render/mirror_style.h"
#include "anigif/surface/ucAniGIF.h"

namespace anigif {

namespace {

using render::kFirstFrameMirrored;
using render::kFlipHorizontal;
using render::kFlipVertical;

// Flips the block (x, y, w, h) of dc onto itself: negative source extents
// make the copy a mirror image.
void FlipInPlace(gdi::HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t D) {
  const bool horizontal = (D & kFlipHorizontal) != 0;
  const bool vertical = (D & kFlipVertical) != 0;
  const int32_t sx = horizontal ? x + w - 1 : x;
  const int32_t sw = horizontal ? -w : w;
  const int32_t sy = vertical ? y + h - 1 : y;
  const int32_t sh = vertical ? -h : h;
  gdi::StretchBlt(dc, x, y, w, h, dc, sx, sy, sw, sh, gdi::SRCCOPY);
}

}  // namespace

void ucAniGIF::MirrorFrames(int32_t Target, bool FirstOnly, bool WithCanvas) {
  int32_t Start = 1;
  if ((mirrored_ & kFirstFrameMirrored) != 0) {
    mirrored_ &= ~kFirstFrameMirrored;
    Start = 2;
  }
  const int32_t D = (mirrored_ ^ Target) & render::kMirrorStyleBits;
  if (D == 0) return;

  const int32_t W = ImageInfo_.Width;
  const int32_t H = ImageInfo_.Height < 0 ? -ImageInfo_.Height : ImageInfo_.Height;
  // A frame not built yet still has its stream position in Offset and nothing
  // in the strip: the build brings it to the style when it is drawn.
  const int32_t Last = std::min(FirstOnly ? 1 : Frames.Count(), builtFrames_);
  for (int32_t i = Start; i <= Last; ++i) {
    GifFrame& f = Frames(i);
    if ((D & kFlipHorizontal) != 0) f.Left = W - (f.Left + f.Width);
    if ((D & kFlipVertical) != 0) f.Top = H - (f.Top + f.Height);
    FlipInPlace(FrameStrip.DC, f.Offset, f.StripY, f.Width, f.Height, D);
  }

  if (WithCanvas && Canvas.Bitmap != nullptr) {
    FlipInPlace(Canvas.DC, 0, 0, W, H, D);
    if (Canvas.MaskBitmap != nullptr) {
      gdi::SelectObject(Canvas.DC, Canvas.MaskBitmap);
      FlipInPlace(Canvas.DC, 0, 0, W, H, D);
      gdi::SelectObject(Canvas.DC, Canvas.Bitmap);
    }
  }
}

int32_t ucAniGIF::Mirrored() const {
  return mirrored_;
}

void ucAniGIF::Mirrored(int32_t MirrorStyle) {
  if (MirrorStyle < 0 || MirrorStyle > 3) return;
  if (currentFrame_ == 0) {
    mirrored_ = MirrorStyle;
    host_.PropertyChanged("Mirrored");
    return;
  }
  if (MirrorStyle == mirrored_) return;

  const animate::AnimationState state = animationState_;
  const std::weak_ptr<int> alive = lifeToken_;
  // A pause would kill a pending deferred build (frames 2 and up would never
  // be built): its timer runs on, and frame 1 shows the new style at once.
  const bool buildPending = DeferredBuildPending();
  if (!buildPending) RunAction(animate::ActionCommand::Pause);
  const bool runMode = UserMode();
  if ((mirrored_ & kFirstFrameMirrored) != 0 && builtFrames_ < Frames.Count()) {
    // Between frame 1 and the deferred build: frame 1 (and the canvas it was
    // composed on) goes from the stored style to the new one; the marker stays,
    // so the build flips frames 2 and up from their built, unflipped state.
    mirrored_ &= ~kFirstFrameMirrored;
    MirrorFrames(MirrorStyle, true, runMode);
    mirrored_ = MirrorStyle | kFirstFrameMirrored;
  } else {
    MirrorFrames(MirrorStyle, !runMode, runMode);
    mirrored_ = MirrorStyle;
  }
  if (state == animate::AnimationState::Playing && !buildPending) {
    RunAction(animate::ActionCommand::Play);
  } else {
    Refresh();
  }
  if (alive.expired()) return;
  host_.PropertyChanged("Mirrored");
}

}  // namespace anigif
