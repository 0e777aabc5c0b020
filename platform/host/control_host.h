#pragma once
// What a control needs of the host that embeds it, and the notifications the
// host delivers to the control. Everything runs on the host window's thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/host/async_read.h"
#include "platform/picture/picture.h"
#include "platform/store/property_bag.h"
#include "platform/user/user.h"

namespace host {

// Units of the host's length conversions.
enum class ScaleUnit {
  Twips = 1,
  Pixels = 3,
  ContainerPosition = 4,
  ContainerSize = 5,
};

// The notifications a host delivers to its control.
class HostedControl {
 public:
  virtual ~HostedControl() = default;
  virtual void OnReadProperties(const store::PropertyBag& bag) = 0;
  virtual void OnWriteProperties(store::PropertyBag& bag) = 0;
  virtual void OnResize() = 0;
  virtual void OnPaint() = 0;
  virtual void OnShow() = 0;
  virtual void OnHide() = 0;
  virtual void OnClick() = 0;
  virtual void OnMouseDown(int16_t button, int16_t shift, float x, float y) = 0;
  virtual void OnMouseUp(int16_t button, int16_t shift, float x, float y) = 0;
  virtual void OnMouseMove(int16_t button, int16_t shift, float x, float y) = 0;
  virtual void OnHitTest(float x, float y, int32_t& hitResult) = 0;
  virtual void OnAsyncReadProgress(AsyncProperty& property) = 0;
  virtual void OnAsyncReadComplete(AsyncProperty& property) = 0;
};

class ControlHost {
 public:
  virtual ~ControlHost() = default;

  // The host keeps one control; it delivers notifications to it once attached.
  virtual void Attach(HostedControl* control) = 0;

  // Ambient user mode: false in a designer, true in a running program.
  virtual bool AmbientUserMode() const = 0;

  // Client size in pixels, current at the moment of the call.
  virtual float ScaleWidth() const = 0;
  virtual float ScaleHeight() const = 0;
  // The surface's device context; valid during the paint notification.
  virtual gdi::HDC hDC() const = 0;

  // Drawing style and colour of the surface (the design-mode outline uses them).
  virtual int32_t DrawStyle() const = 0;
  virtual void SetDrawStyle(int32_t style) = 0;
  virtual uint32_t ForeColor() const = 0;
  virtual void SetForeColor(uint32_t color) = 0;

  // Repaint request: the paint notification runs before this returns.
  virtual void Refresh() = 0;

  // Length conversions between the control's pixels, twips and the container's units.
  virtual float ScaleX(float value, ScaleUnit from, ScaleUnit to) const = 0;
  virtual float ScaleY(float value, ScaleUnit from, ScaleUnit to) const = 0;

  // Sets the control's own extent in twips; the resize notification for it
  // arrives before the call returns.
  virtual void SetExtent(float widthTwips, float heightTwips) = 0;

  // The parent object's property read by name ("hWnd"); 0 when there is none.
  virtual user::HWND ParentWindow(const std::string& propertyName) const = 0;

  // Control settings kept by the host.
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual int16_t MousePointer() const = 0;
  virtual void SetMousePointer(int16_t pointer) = 0;  // may throw vb::RuntimeError
  virtual picture::PicturePtr MouseIcon() const = 0;
  virtual void SetMouseIcon(picture::PicturePtr icon) = 0;  // may throw vb::RuntimeError

  virtual void PropertyChanged(const std::string& propertyName) = 0;

  // A fresh, empty store of the host's kind.
  virtual std::unique_ptr<store::PropertyBag> NewPropertyBag() const = 0;

  // Downloads; notifications go to the attached control.
  virtual void AsyncRead(const std::string& target, AsyncReadType type,
                         const std::string& propertyName, uint32_t options) = 0;
  virtual void CancelAsyncRead(const std::string& propertyName) = 0;

  // Modal message box (text, flags such as MB_ICONCRITICAL | MB_OK, title).
  virtual int32_t MsgBox(const std::string& text, uint32_t flags, const std::string& title) = 0;
};

}  // namespace host
