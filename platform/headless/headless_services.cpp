// The host's services besides the surface: container window, control settings,
// change notices, property stores, downloads, message boxes, and the delivery
// of input notifications (none reach a disabled control).
#include "platform/headless/headless_host.h"
#include "platform/store/key_compare.h"

namespace headless {

// Only the hWnd property has an answer, and a host whose container window was removed gives null
// for that as well.
user::HWND HeadlessHost::ParentWindow(const std::string& propertyName) const {
  if (!hasWindow_ || !store::KeysEqual(propertyName, "hWnd")) return nullptr;
  return window_;
}

void HeadlessHost::SetMousePointer(int16_t pointer) {
  // The standard shapes 0..15 and 99 (custom, from the mouse icon).
  const bool known = (pointer >= 0 && pointer <= 15) || pointer == 99;
  // The check comes before the assignment, so a refused value such as 16 leaves the previous
  // pointer in place.
  if (rejectPointer_ || !known) throw vb::RuntimeError(380, "ucAniGIF", "Invalid property value");
  mousePointer_ = pointer;
}

void HeadlessHost::PropertyChanged(const std::string& propertyName) {
  notices_.push_back(propertyName);
}

std::unique_ptr<store::PropertyBag> HeadlessHost::NewPropertyBag() const {
  return std::make_unique<store::PropertyBag>();
}

void HeadlessHost::SetDownloadService(host::DownloadService* service) {
  // Setting the same service again leaves its downloads running. Passing null cancels them and
  // makes later reads throw 438.
  if (downloads_ != nullptr && downloads_ != service) downloads_->CancelAll(sink_);
  downloads_ = service;
}

void HeadlessHost::AsyncRead(const std::string& target, host::AsyncReadType type,
                             const std::string& propertyName, uint32_t options) {
  // A missing service is reported before an empty target, so without a service even an empty
  // target gives 438 and not 5.
  if (downloads_ == nullptr) {
    throw vb::RuntimeError(438, "ucAniGIF", "Object doesn't support this property or method");
  }
  if (target.empty()) throw vb::RuntimeError(5, "ucAniGIF", "Invalid procedure call or argument");
  // The service gets the host's sink and not the control, so a control attached during a download
  // receives the remaining notifications. The same sink identifies this host's downloads when they
  // are cancelled.
  downloads_->AsyncRead(sink_, target, type, propertyName, options);
}

void HeadlessHost::CancelAsyncRead(const std::string& propertyName) {
  if (downloads_ == nullptr) {
    throw vb::RuntimeError(438, "ucAniGIF", "Object doesn't support this property or method");
  }
  downloads_->CancelAsyncRead(sink_, propertyName);
}

void HeadlessHost::ControlSink::OnAsyncReadProgress(host::AsyncProperty& property) {
  // The control is looked up on arrival; if none is attached by then, the notification is dropped.
  if (owner_.control_ == nullptr) return;
  // An exception from the control is recorded in the host's faults and does not travel back into
  // the download service.
  owner_.faults_.Run("download progress", [&] { owner_.control_->OnAsyncReadProgress(property); });
}

void HeadlessHost::ControlSink::OnAsyncReadComplete(host::AsyncProperty& property) {
  if (owner_.control_ == nullptr) return;
  owner_.faults_.Run("download completion",
                     [&] { owner_.control_->OnAsyncReadComplete(property); });
}

int32_t HeadlessHost::MsgBox(const std::string& text, uint32_t flags, const std::string& title) {
  // Nothing is shown and nothing blocks: the message is kept for inspection and the caller gets
  // the OK answer at once.
  messages_.push_back(Message{text, flags, title});
  return 1;  // IDOK
}

// Showing and hiding are delivered even to a disabled control; only the click and mouse
// notifications check the enabled flag.
void HeadlessHost::Show() {
  if (control_ != nullptr) faults_.Run("show", [&] { control_->OnShow(); });
}

void HeadlessHost::Hide() {
  if (control_ != nullptr) faults_.Run("hide", [&] { control_->OnHide(); });
}

void HeadlessHost::Click() {
  if (control_ != nullptr && enabled_) faults_.Run("click", [&] { control_->OnClick(); });
}

void HeadlessHost::MouseDown(int16_t button, int16_t shift, float x, float y) {
  // The arguments are passed on unchanged, without scaling or clipping to the client area, so a
  // caller can also deliver points outside it.
  if (control_ == nullptr || !enabled_) return;
  faults_.Run("mouse down", [&] { control_->OnMouseDown(button, shift, x, y); });
}

void HeadlessHost::MouseUp(int16_t button, int16_t shift, float x, float y) {
  if (control_ == nullptr || !enabled_) return;
  faults_.Run("mouse up", [&] { control_->OnMouseUp(button, shift, x, y); });
}

void HeadlessHost::MouseMove(int16_t button, int16_t shift, float x, float y) {
  if (control_ == nullptr || !enabled_) return;
  faults_.Run("mouse move", [&] { control_->OnMouseMove(button, shift, x, y); });
}

int32_t HeadlessHost::HitTest(float x, float y) {
  // Zero is the answer when no control is attached, or when the control throws before writing a
  // result. The enabled flag is not consulted, so a disabled control can still be hit-tested.
  int32_t result = 0;
  if (control_ != nullptr) faults_.Run("hit test", [&] { control_->OnHitTest(x, y, result); });
  return result;
}

}  // namespace headless
