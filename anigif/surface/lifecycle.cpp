// Creation, destruction, mouse and click notifications, hit test, and the
// small event helpers the other subsystems share.
#include <cmath>

#include "anigif/surface/ucAniGIF.h"

namespace anigif {

namespace {
constexpr int32_t kDrawStyleDotted = 2;
constexpr uint32_t kWindowFrameSystemColor = 0x80000006;
constexpr int32_t kHitResultHit = 3;
}  // namespace

ucAniGIF::ucAniGIF(host::ControlHost& host, ucAniGIFEvents* events) : host_(host), events_(events) {
  // The member initialisers above carry the initial values (MinFrameDelay 50,
  // stretch mode 1, DelayAnimation 1); the host draws the design-mode outline
  // with a dotted pen in the window-frame colour.
  host_.SetDrawStyle(kDrawStyleDotted);
  host_.SetForeColor(kWindowFrameSystemColor);
  host_.Attach(this);
}

ucAniGIF::~ucAniGIF() {
  ClearGif();
  FreeCallbackThunk();
  host_.Attach(nullptr);
}

float ucAniGIF::ToContainerFloor(float pixels, bool horizontal, host::ScaleUnit unit) const {
  float v = horizontal ? host_.ScaleX(pixels, host::ScaleUnit::Pixels, unit)
                       : host_.ScaleY(pixels, host::ScaleUnit::Pixels, unit);
  return std::floor(v);
}

void ucAniGIF::OnMouseDown(int16_t button, int16_t shift, float x, float y) {
  float X = ToContainerFloor(x, true, host::ScaleUnit::ContainerPosition);
  float Y = ToContainerFloor(y, false, host::ScaleUnit::ContainerPosition);
  if (events_) events_->MouseDown(button, shift, X, Y);
}

void ucAniGIF::OnMouseUp(int16_t button, int16_t shift, float x, float y) {
  float X = ToContainerFloor(x, true, host::ScaleUnit::ContainerPosition);
  float Y = ToContainerFloor(y, false, host::ScaleUnit::ContainerPosition);
  if (events_) events_->MouseUp(button, shift, X, Y);
}

void ucAniGIF::OnMouseMove(int16_t button, int16_t shift, float x, float y) {
  float X = ToContainerFloor(x, true, host::ScaleUnit::ContainerPosition);
  float Y = ToContainerFloor(y, false, host::ScaleUnit::ContainerPosition);
  if (events_) events_->MouseMove(button, shift, X, Y);
}

void ucAniGIF::OnClick() {
  if (events_) events_->Click();
}

void ucAniGIF::OnHitTest(float, float, int32_t& hitResult) {
  hitResult = kHitResultHit;
}

void ucAniGIF::RaiseFrameChanged(int32_t FrameIndex, bool viaTimer) {
  if (events_) events_->FrameChanged(FrameIndex, viaTimer);
}

}  // namespace anigif
