#pragma once
// The GTK host of one control: an area whose surface is a 32-bit DIB the
// control paints with GDI calls and GTK shows through cairo. The surface is
// see-through: where the control's painting leaves it as it was, the widgets
// behind the area show (the control paints once over black and once over
// white, and the difference gives the coverage). It delivers the
// paint, resize, show, hide, mouse, click and hit-test notifications, runs in
// user mode, measures its container in twips (15 per pixel) and hands the
// control the container window's handle for its timers.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/dib_surface.h"
#include "platform/gtk/see_through.h"
#include "platform/host/contained_faults.h"
#include "platform/host/control_host.h"

namespace gtkhost {

class ControlWidget final : public host::ControlHost, private host::AsyncReadSink {
 public:
  // containerWindow: the window that owns the control's timers (may be null: none).
  // The initial size is in pixels.
  ControlWidget(user::HWND containerWindow, int widthPx, int heightPx);
  ~ControlWidget() override;
  ControlWidget(const ControlWidget&) = delete;
  ControlWidget& operator=(const ControlWidget&) = delete;

  // The drawing area; the host keeps a reference until it is destroyed.
  GtkWidget* widget() const { return area_; }

  // Host set-up.
  void SetDownloadService(host::DownloadService* service);
  // Off: the plain host, which erases the surface to the back colour before
  // each paint and shows it opaque. On (the default): see-through.
  void SetSeeThrough(bool on);
  bool SeeThrough() const { return seeThrough_; }
  void SetBackColor(uint32_t colorref);  // erase colour of the plain host
  void SetUserMode(bool runMode) { userMode_ = runMode; }
  // The stored-property notifications, delivered to the attached control.
  void ReadProperties(const store::PropertyBag& bag);
  void WriteProperties(store::PropertyBag& bag);
  // Runs after each time the surface was put on the screen (tests, benchmarks).
  void SetShownObserver(std::function<void()> observer) { shownObserver_ = std::move(observer); }
  // Sees a double click on the control (button 1 left, 2 right, 4 middle; x and
  // y in pixels); the control itself has no such event. It may destroy nothing
  // of the host.
  void SetDoubleClickObserver(std::function<void(int16_t, float, float)> observer) {
    doubleClickObserver_ = std::move(observer);
  }

  // ---- host::ControlHost ----
  void Attach(host::HostedControl* control) override { control_ = control; }
  bool AmbientUserMode() const override { return userMode_; }
  float ScaleWidth() const override { return static_cast<float>(surface_.width()); }
  float ScaleHeight() const override { return static_cast<float>(surface_.height()); }
  gdi::HDC hDC() const override { return surface_.dc(); }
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
  void SetMouseIcon(picture::PicturePtr icon) override;
  void PropertyChanged(const std::string& propertyName) override;
  std::unique_ptr<store::PropertyBag> NewPropertyBag() const override;
  void AsyncRead(const std::string& target, host::AsyncReadType type,
                 const std::string& propertyName, uint32_t options) override;
  void CancelAsyncRead(const std::string& propertyName) override;
  int32_t MsgBox(const std::string& text, uint32_t flags, const std::string& title) override;

  // ---- Inspection ----
  int PaintCount() const { return paints_; }
  int ChangeNoticeCount() const { return notices_; }
  const DibSurface& Surface() const { return surface_; }
  // What notifications to controls threw and the widgets stopped before GTK
  // (for every widget of the process: a handler may destroy its widget).
  static const host::ContainedFaults& Faults();
  // What the area shows at a pixel: premultiplied 0xAARRGGBB (opaque in the
  // plain host); 0 outside.
  uint32_t ShownPixel(int x, int y) const;
  // What the last see-through paint changed on the screen (all of it for a
  // plain paint); only that part is drawn again.
  ChangedArea LastChange() const { return lastChange_; }

 private:
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static void OnSizeAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer self);
  static void OnMap(GtkWidget* widget, gpointer self);
  static void OnUnmap(GtkWidget* widget, gpointer self);
  static void OnRealize(GtkWidget* widget, gpointer self);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnButtonRelease(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);

  // Makes the surface match the size; true when it changed.
  bool Resize(int width, int height);
  void PaintSurface();
  bool Hit(float x, float y);
  void SelectOutlinePen();
  void DeselectOutlinePen();
  void ApplyCursor();
  bool MakeShown();  // the see-through surface at the DIB's size
  void ReleaseShown();

  void OnAsyncReadProgress(host::AsyncProperty& property) override;
  void OnAsyncReadComplete(host::AsyncProperty& property) override;

  GtkWidget* area_ = nullptr;
  host::HostedControl* control_ = nullptr;
  user::HWND container_ = nullptr;
  host::DownloadService* downloads_ = nullptr;
  DibSurface surface_;
  cairo_surface_t* shown_ = nullptr;  // ARGB32, premultiplied: what see-through shows
  DibSurface overWhite_;              // the surface's drawing twin: the same painting over white
  bool seeThrough_ = true;
  ChangedArea lastChange_;
  gdi::HPEN pen_ = nullptr;
  gdi::HGDIOBJ oldPen_ = nullptr;
  gdi::HGDIOBJ oldBrush_ = nullptr;
  bool userMode_ = true;
  bool enabled_ = true;
  bool mapped_ = false;
  bool stale_ = true;     // the surface has not been painted since it was made
  bool pressed_ = false;  // left button went down on the control
  int32_t drawStyle_ = 0;
  uint32_t foreColor_ = 0x80000012;  // button text
  uint32_t backColor_ = 0x8000000F;  // button face
  int16_t mousePointer_ = 0;
  picture::PicturePtr mouseIcon_;
  int paints_ = 0;
  int notices_ = 0;
  std::function<void()> shownObserver_;
  std::function<void(int16_t, float, float)> doubleClickObserver_;
};

}  // namespace gtkhost
