/*
 * Wraps a headless host behind the control host interface and passes each call straight to it,
 * results included. A test derives from the class, overrides the services it wants to observe or
 * change, and gives the derived object to the code under test. The wrapper keeps no state of its
 * own, so what is set through it can be read from the inner host as well.
 */
#pragma once
// A control host that hands every service on to a headless host; a test
// overrides the few it wants otherwise.
#include <memory>
#include <string>

#include "platform/headless/headless_host.h"

namespace testsupport {

class ForwardingHost : public host::ControlHost {
 public:
  // Only a reference is kept, so the inner host must outlive this object.
  explicit ForwardingHost(headless::HeadlessHost& inner) : in_(inner) {}

  // The inner host gets the control itself and does not learn of this wrapper, so calls it makes
  // on its own methods bypass the overrides here.
  void Attach(host::HostedControl* control) override { in_.Attach(control); }
  bool AmbientUserMode() const override { return in_.AmbientUserMode(); }
  float ScaleWidth() const override { return in_.ScaleWidth(); }
  float ScaleHeight() const override { return in_.ScaleHeight(); }
  gdi::HDC hDC() const override { return in_.hDC(); }
  int32_t DrawStyle() const override { return in_.DrawStyle(); }
  void SetDrawStyle(int32_t style) override { in_.SetDrawStyle(style); }
  uint32_t ForeColor() const override { return in_.ForeColor(); }
  void SetForeColor(uint32_t color) override { in_.SetForeColor(color); }
  void Refresh() override { in_.Refresh(); }
  float ScaleX(float v, host::ScaleUnit from, host::ScaleUnit to) const override {
    return in_.ScaleX(v, from, to);
  }
  float ScaleY(float v, host::ScaleUnit from, host::ScaleUnit to) const override {
    return in_.ScaleY(v, from, to);
  }
  void SetExtent(float w, float h) override { in_.SetExtent(w, h); }
  user::HWND ParentWindow(const std::string& name) const override { return in_.ParentWindow(name); }
  bool Enabled() const override { return in_.Enabled(); }
  void SetEnabled(bool enabled) override { in_.SetEnabled(enabled); }
  int16_t MousePointer() const override { return in_.MousePointer(); }
  void SetMousePointer(int16_t pointer) override { in_.SetMousePointer(pointer); }
  picture::PicturePtr MouseIcon() const override { return in_.MouseIcon(); }
  void SetMouseIcon(picture::PicturePtr icon) override { in_.SetMouseIcon(std::move(icon)); }
  void PropertyChanged(const std::string& name) override { in_.PropertyChanged(name); }
  // Ownership of the new bag passes to the caller.
  std::unique_ptr<store::PropertyBag> NewPropertyBag() const override {
    return in_.NewPropertyBag();
  }
  void AsyncRead(const std::string& target, host::AsyncReadType type, const std::string& name,
                 uint32_t options) override {
    in_.AsyncRead(target, type, name, options);
  }
  void CancelAsyncRead(const std::string& name) override { in_.CancelAsyncRead(name); }
  int32_t MsgBox(const std::string& text, uint32_t flags, const std::string& title) override {
    return in_.MsgBox(text, flags, title);
  }

 protected:
  // Protected, so that an override can do its own work and still hand the call on.
  headless::HeadlessHost& in_;
};

}  // namespace testsupport
