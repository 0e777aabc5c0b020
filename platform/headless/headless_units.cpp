// Lengths and sizes: 15 twips per pixel, and a container that measures in twips,
// so both container units are twips. Conversions are exact floats; only the
// surface size is rounded to whole pixels.
#include <algorithm>

#include "platform/headless/headless_host.h"
#include "platform/headless/pixel_rounding.h"

namespace headless {

namespace {

[[noreturn]] void RaiseBadUnit() {
  throw vb::RuntimeError(5, "ucAniGIF", "Invalid procedure call or argument");
}

float TwipsPerUnit(host::ScaleUnit unit) {
  switch (unit) {
    case host::ScaleUnit::Pixels:
      return HeadlessHost::kTwipsPerPixel;
    case host::ScaleUnit::Twips:
    case host::ScaleUnit::ContainerPosition:
    case host::ScaleUnit::ContainerSize:
      return 1.0f;
  }
  RaiseBadUnit();
}

}  // namespace

float HeadlessHost::Convert(float value, host::ScaleUnit from, host::ScaleUnit to) const {
  const float fromFactor = TwipsPerUnit(from);
  const float toFactor = TwipsPerUnit(to);
  if (fromFactor == toFactor) return value;
  return value * fromFactor / toFactor;
}

float HeadlessHost::ScaleX(float value, host::ScaleUnit from, host::ScaleUnit to) const {
  return Convert(value, from, to);
}

float HeadlessHost::ScaleY(float value, host::ScaleUnit from, host::ScaleUnit to) const {
  return Convert(value, from, to);
}

void HeadlessHost::SetExtent(float widthTwips, float heightTwips) {
  extents_.emplace_back(widthTwips, heightTwips);
  Resize(NearestPixels(static_cast<double>(widthTwips) / kTwipsPerPixel, kMaxClientPixels),
         NearestPixels(static_cast<double>(heightTwips) / kTwipsPerPixel, kMaxClientPixels));
}

void HeadlessHost::ResizeClient(int widthPx, int heightPx) {
  Resize(std::clamp(widthPx, 0, kMaxClientPixels), std::clamp(heightPx, 0, kMaxClientPixels));
}

void HeadlessHost::Resize(int widthPx, int heightPx) {
  // An unchanged size keeps the surface and its pixels; the notification is
  // delivered either way, as the control's resize logic expects.
  if (widthPx != width_ || heightPx != height_ ||
      (bitmap_ == nullptr && widthPx > 0 && heightPx > 0)) {
    CreateSurface(widthPx, heightPx);
  }
  if (control_ != nullptr) faults_.Run("resize", [&] { control_->OnResize(); });
}

}  // namespace headless
