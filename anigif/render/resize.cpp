// Scaling and placement: the stretch rule applied to the control, the resize
// handler that gives the control its drawn size, and the geometry properties.

#include "anigif/render/stretch_rules.h"
#include "anigif/surface/ucAniGIF.h"

namespace anigif {

namespace {
using State = animate::AnimationState;

int32_t ToInt32Checked(float v) {
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) vb::RaiseOverflow();
  return static_cast<int32_t>(v);
}
}  // namespace

void ucAniGIF::ComputeStretch(int32_t& Width, int32_t& Height, float& ScaleX, float& ScaleY) {
  if (currentFrame_ == 0) return;
  ComputeStretchRule(stretchMode_, ImageInfo_.Width, ImageInfo_.Height, Width, Height, ScaleX,
                     ScaleY);
}

void ucAniGIF::ResizeHandler() {
  if (currentFrame_ == 0 || ImageInfo_.Height < 0 || resizing_) return;
  int32_t width = Nearest(host_.ScaleWidth());
  int32_t height = Nearest(host_.ScaleHeight());
  ComputeStretch(width, height, ImageInfo_.ScaleX, ImageInfo_.ScaleY);

  // The busy mark: the host's resize notice for this change re-enters the
  // handler, which must then do nothing. It is taken off again however the
  // host call ends, so a failing host never leaves the height negated.
  struct BusyMark {
    ucAniGIF& self;
    explicit BusyMark(ucAniGIF& s) : self(s) {
      self.ImageInfo_.Height = -self.ImageInfo_.Height;
      self.resizing_ = true;
    }
    ~BusyMark() {
      self.ImageInfo_.Height = -self.ImageInfo_.Height;
      self.resizing_ = false;
    }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;
  } busy(*this);

  const float widthTwips =
      host_.ScaleX(static_cast<float>(width), host::ScaleUnit::Pixels, host::ScaleUnit::Twips);
  const float heightTwips =
      host_.ScaleY(static_cast<float>(height), host::ScaleUnit::Pixels, host::ScaleUnit::Twips);
  host_.SetExtent(widthTwips, heightTwips);
}

void ucAniGIF::OnResize() {
  ResizeHandler();
}

int32_t ucAniGIF::Stretch() const {
  return stretchMode_;
}

bool ucAniGIF::DeferredBuildPending() const {
  // The deferred-build timer counts as playing until it has built the rest.
  return animationState_ == State::Playing && builtFrames_ >= 1 && builtFrames_ < Frames.Count() &&
         UserMode();
}

void ucAniGIF::Stretch(int32_t newScale) {
  if (newScale < kStretchNone || newScale > kStretchNatural || newScale == stretchMode_) return;
  const State state = animationState_;
  // Pausing now would kill the deferred build and leave frames 2 and up
  // unbuilt for good: its timer runs on, and the frame shows at once instead.
  const bool buildPending = DeferredBuildPending();
  stretchMode_ = newScale;
  const std::weak_ptr<int> alive = lifeToken_;
  if (!buildPending) RunAction(animate::ActionCommand::Pause);
  ResizeHandler();
  // A stopped animation gets the stop action again, which rewinds it and
  // raises FrameChanged; its handler may destroy the control.
  if (!buildPending) RunAction(animate::CommandRestoring(state));
  if (alive.expired()) return;
  if (buildPending || state != State::Playing) Refresh();
  if (alive.expired()) return;
  host_.PropertyChanged("Stretch");
}

int32_t ucAniGIF::OffsetX() const {
  return offsetX_;
}

void ucAniGIF::OffsetX(int32_t NewOffset) {
  offsetX_ = NewOffset;
  // A playing animation shows the new position with its next frame.
  if (!(animationState_ == State::Playing && UserMode())) Refresh();
}

int32_t ucAniGIF::OffsetY() const {
  return offsetY_;
}

void ucAniGIF::OffsetY(int32_t NewOffset) {
  offsetY_ = NewOffset;
  if (!(animationState_ == State::Playing && UserMode())) Refresh();
}

int32_t ucAniGIF::ActualWidth() const {
  if (currentFrame_ == 0) return 0;
  return ToInt32Checked(
      ToContainerFloor(static_cast<float>(ImageInfo_.Width), true, host::ScaleUnit::ContainerSize));
}

int32_t ucAniGIF::ActualHeight() const {
  if (currentFrame_ == 0) return 0;
  // Read during the resize handler's extent change, the height is negated.
  const int32_t H = ImageInfo_.Height < 0 ? -ImageInfo_.Height : ImageInfo_.Height;
  return ToInt32Checked(
      ToContainerFloor(static_cast<float>(H), false, host::ScaleUnit::ContainerSize));
}

}  // namespace anigif
