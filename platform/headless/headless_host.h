#pragma once
// A complete in-memory host for one control: a 32-bit top-down surface erased
// to the back colour before each paint, 15 twips per pixel, a container measured
// in twips, settable ambient user mode, a container window on a virtual-clock
// loop, recorded change notices and message boxes, an in-memory property store
// and a pluggable download service.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/contained_faults.h"
#include "platform/host/control_host.h"
#include "platform/user/virtual_clock_loop.h"

namespace headless {

class HeadlessHost final : public host::ControlHost {
 public:
  // The loop must outlive the host. Size is the control's client size in pixels.
  HeadlessHost(user::VirtualClockLoop& loop, int widthPx, int heightPx);
  ~HeadlessHost() override;

  // ---- host::ControlHost ----
  void Attach(host::HostedControl* control) override { control_ = control; }
  bool AmbientUserMode() const override { return userMode_; }
  float ScaleWidth() const override { return static_cast<float>(width_); }
  float ScaleHeight() const override { return static_cast<float>(height_); }
  gdi::HDC hDC() const override { return dc_; }
  int32_t DrawStyle() const override { return drawStyle_; }
  void SetDrawStyle(int32_t style) override;
  uint32_t ForeColor() const override { return foreColor_; }
  void SetForeColor(uint32_t color) override;
  void Refresh() override;
  float ScaleX(float value, host::ScaleUnit from, host::ScaleUnit to) const override;
  float ScaleY(float value, host::ScaleUnit from, host::ScaleUnit to) const override;
  void SetExtent(float widthTwips, float heightTwips) override;
  user::HWND ParentWindow(const std::string& propertyName) const override;
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  int16_t MousePointer() const override { return mousePointer_; }
  void SetMousePointer(int16_t pointer) override;
  picture::PicturePtr MouseIcon() const override { return mouseIcon_; }
  void SetMouseIcon(picture::PicturePtr icon) override { mouseIcon_ = std::move(icon); }
  void PropertyChanged(const std::string& propertyName) override;
  std::unique_ptr<store::PropertyBag> NewPropertyBag() const override;
  void AsyncRead(const std::string& target, host::AsyncReadType type,
                 const std::string& propertyName, uint32_t options) override;
  void CancelAsyncRead(const std::string& propertyName) override;
  int32_t MsgBox(const std::string& text, uint32_t flags, const std::string& title) override;

  // ---- Settings and inspection for tests and tools ----
  void SetUserMode(bool runMode) { userMode_ = runMode; }
  void SetBackColor(uint32_t colorref) { backColor_ = colorref; }  // 0x00BBGGRR erase colour
  // Resizes the client area as the container would and delivers the resize notification.
  void ResizeClient(int widthPx, int heightPx);
  // The container window can be removed to test a control without one.
  void SetHasContainerWindow(bool has) { hasWindow_ = has; }
  user::HWND ContainerWindow() const { return window_; }
  // The service must outlive the host or be replaced before it goes; replacing it
  // cancels this host's downloads on the old one.
  void SetDownloadService(host::DownloadService* service);
  void SetRejectPointer(bool reject) { rejectPointer_ = reject; }

  // Delivers the host's notifications (a disabled control gets no mouse input).
  void Paint();  // erase to the back colour, then the paint notification
  void Show();
  void Hide();
  void Click();
  void MouseDown(int16_t button, int16_t shift, float x, float y);
  void MouseUp(int16_t button, int16_t shift, float x, float y);
  void MouseMove(int16_t button, int16_t shift, float x, float y);
  int32_t HitTest(float x, float y);

  int width() const { return width_; }
  int height() const { return height_; }
  // Surface pixel as 0x00RRGGBB; std::out_of_range outside the surface.
  uint32_t PixelAt(int x, int y) const;
  const gdi::DibView& Surface() const { return view_; }
  int PaintCount() const { return paints_; }
  // Exceptions that a notification to the control threw and the host stopped.
  const host::ContainedFaults& Faults() const { return faults_; }
  const std::vector<std::string>& ChangeNotices() const { return notices_; }
  void ClearChangeNotices() { notices_.clear(); }
  struct Message {
    std::string text;
    uint32_t flags;
    std::string title;
  };
  const std::vector<Message>& Messages() const { return messages_; }
  // Extent requests in twips, in order.
  const std::vector<std::pair<float, float>>& ExtentRequests() const { return extents_; }

  static constexpr float kTwipsPerPixel = 15.0f;
  // Client sizes are clamped to 0..kMaxClientPixels in each direction. A surface
  // beyond the DIB budget is not created: paints then draw into a DC without one.
  static constexpr int kMaxClientPixels = 32767;

 private:
  // Routes a download's notifications to whichever control is attached when they arrive.
  class ControlSink final : public host::AsyncReadSink {
   public:
    explicit ControlSink(HeadlessHost& owner) : owner_(owner) {}
    void OnAsyncReadProgress(host::AsyncProperty& property) override;
    void OnAsyncReadComplete(host::AsyncProperty& property) override;

   private:
    HeadlessHost& owner_;
  };

  void CreateSurface(int widthPx, int heightPx);
  void DestroySurface();
  void Resize(int widthPx, int heightPx);  // surface, then the resize notification
  void Erase();                            // the surface to the back colour
  void RecreatePen();
  float Convert(float value, host::ScaleUnit from, host::ScaleUnit to) const;

  user::VirtualClockLoop& loop_;
  host::HostedControl* control_ = nullptr;
  user::HWND window_ = nullptr;
  bool hasWindow_ = true;
  bool userMode_ = true;
  int width_ = 0, height_ = 0;
  gdi::HDC dc_ = nullptr;
  gdi::HBITMAP bitmap_ = nullptr;
  gdi::HGDIOBJ oldBitmap_ = nullptr;
  gdi::HPEN pen_ = nullptr;
  gdi::HGDIOBJ oldPen_ = nullptr;
  gdi::HGDIOBJ oldBrush_ = nullptr;
  gdi::DibView view_;
  int32_t drawStyle_ = 0;
  uint32_t foreColor_ = 0x80000012;  // button text
  uint32_t backColor_ = 0x000000;
  bool enabled_ = true;
  int16_t mousePointer_ = 0;
  bool rejectPointer_ = false;
  picture::PicturePtr mouseIcon_;
  host::DownloadService* downloads_ = nullptr;
  int paints_ = 0;
  host::ContainedFaults faults_;
  bool painting_ = false;  // a repaint requested from inside the paint notification is dropped
  ControlSink sink_{*this};
  std::vector<std::string> notices_;
  std::vector<Message> messages_;
  std::vector<std::pair<float, float>> extents_;
};

}  // namespace headless
