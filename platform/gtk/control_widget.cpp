/*
 * Hosts one control in a GTK event box, turning GTK signals into control notifications and the
 * control's requests into changes of surface, size, cursor or downloads. A paint starts in OnDraw
 * or Refresh and runs through PaintSurface, where the control draws into surface_; in see-through
 * mode the result is derived into shown_, and OnDraw copies whichever of the two applies to the
 * screen. stale_ links these steps: it marks a surface that has to be painted before it is shown.
 * Pen and brush are selected into the surface's DC, so they must come out before that DC is
 * replaced and go back in afterwards.
 */
#include "platform/gtk/control_widget.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "platform/base/runtime_error.h"
#include "platform/gtk/cursor_shape.h"
#include "platform/gtk/message_box.h"
#include "platform/gtk/mouse_state.h"
#include "platform/gtk/see_through.h"
#include "platform/gtk/twips.h"

namespace gtkhost {

namespace {
// The value a control has to leave in its hit-test result for the point to count as its own.
constexpr int32_t kHitResultHit = 3;
constexpr int32_t kErrInvalidPropertyValue = 380;
constexpr int32_t kErrNoDownloads = 5;

// Pixels per unit; the container measures in twips.
float PixelsPer(host::ScaleUnit unit) {
  switch (unit) {
    case host::ScaleUnit::Pixels:
      return 1.0f;
    case host::ScaleUnit::Twips:
    case host::ScaleUnit::ContainerPosition:
    case host::ScaleUnit::ContainerSize:
      return 1.0f / kTwipsPerPixel;
  }
  return 1.0f;
}

float Convert(float value, host::ScaleUnit from, host::ScaleUnit to) {
  if (from == to) return value;
  // Goes through pixels: 30 twips to pixels is 30 * (1/15) / 1 = 2, and 2 pixels to twips is 2 * 1
  // / (1/15) = 30. Twips and the two container units share one factor, so converting among them
  // leaves the value as it is.
  return value * PixelsPer(from) / PixelsPer(to);
}

host::ContainedFaults& WidgetFaults() {
  // Allocated once and not deleted, so a notification delivered during process exit still finds
  // it.
  static host::ContainedFaults* faults = new host::ContainedFaults;
  return *faults;
}

// Delivers one notification to the control; nothing it throws reaches GTK.
template <typename F>
void Deliver(const char* where, F&& notification) {
  WidgetFaults().Run(where, std::forward<F>(notification));
}

int PenStyleOf(int32_t drawStyle) {
  // Draw styles 0..6 are the pen styles of the same number.
  return drawStyle >= 0 && drawStyle <= 6 ? drawStyle : gdi::PS_SOLID;
}

// Both values read the same as 0x00BBGGRR and as 0x00RRGGBB, and have the system colour bit clear,
// so Fill uses them literally.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// The input window an area without a window of its own receives pointer events through.
GdkWindow* InputWindowOf(GtkWidget* widget) {
  // For a widget without a visible window this is the parent's window, so the search below has to
  // tell this area's input window from those of its siblings by the owner stored as user data.
  // Before realization there is nothing to find.
  GdkWindow* parent = gtk_widget_get_window(widget);
  if (parent == nullptr) return nullptr;
  for (GList* c = gdk_window_peek_children(parent); c != nullptr; c = c->next) {
    auto* child = static_cast<GdkWindow*>(c->data);
    gpointer owner = nullptr;
    gdk_window_get_user_data(child, &owner);
    if (owner == widget) return child;
  }
  return nullptr;
}
}  // namespace

const host::ContainedFaults& ControlWidget::Faults() {
  return WidgetFaults();
}

ControlWidget::ControlWidget(user::HWND containerWindow, int widthPx, int heightPx)
    : container_(containerWindow) {
  // Drawn on its parent's surface with an input window over it: a window of
  // its own would hide what lies behind the control (and, in an overlay, the
  // children stacked in front of it).
  area_ = gtk_event_box_new();
  // Takes over the floating reference, so area_ outlives its removal from a container; the
  // destructor gives this reference back.
  g_object_ref_sink(area_);
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(area_), FALSE);
  gtk_widget_set_size_request(area_, widthPx, heightPx);
  gtk_widget_add_events(area_,
                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
  g_signal_connect(area_, "draw", G_CALLBACK(&ControlWidget::OnDraw), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(&ControlWidget::OnSizeAllocate), this);
  g_signal_connect(area_, "map", G_CALLBACK(&ControlWidget::OnMap), this);
  g_signal_connect(area_, "unmap", G_CALLBACK(&ControlWidget::OnUnmap), this);
  g_signal_connect(area_, "realize", G_CALLBACK(&ControlWidget::OnRealize), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(&ControlWidget::OnButtonPress), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(&ControlWidget::OnButtonRelease),
                   this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(&ControlWidget::OnMotion), this);
  // Gives the control a DC and a size before GTK has allocated the area. No control is attached
  // yet, so no resize notification is due.
  Resize(widthPx, heightPx);
}

ControlWidget::~ControlWidget() {
  // Comes first because removing and destroying the area below can emit unmap, which would
  // otherwise call into a widget that is partly torn down.
  g_signal_handlers_disconnect_by_data(area_, this);
  // The service reports to this object as its sink, so its requests have to end before the object
  // does.
  if (downloads_ != nullptr) downloads_->CancelAll(*this);
  // Needs the DC to put the old pen and brush back, hence before surface_ is released.
  DeselectOutlinePen();
  ReleaseShown();
  surface_.Release();
  if (GtkWidget* parent = gtk_widget_get_parent(area_)) {
    gtk_container_remove(GTK_CONTAINER(parent), area_);
  }
  gtk_widget_destroy(area_);
  g_object_unref(area_);
}

void ControlWidget::SetDownloadService(host::DownloadService* service) {
  // Requests started with the previous service are dropped on a change; setting the same service
  // again leaves them running.
  if (downloads_ != nullptr && downloads_ != service) downloads_->CancelAll(*this);
  downloads_ = service;
}

void ControlWidget::SetBackColor(uint32_t colorref) {
  backColor_ = colorref;
}

void ControlWidget::SetSeeThrough(bool on) {
  if (on == seeThrough_) return;
  seeThrough_ = on;
  // Switching on allocates nothing here: the next PaintSurface creates the see-through surfaces
  // through MakeShown.
  if (!seeThrough_) ReleaseShown();
  stale_ = true;
  if (mapped_) gtk_widget_queue_draw(area_);
}

void ControlWidget::ReadProperties(const store::PropertyBag& bag) {
  if (control_ != nullptr) Deliver("property read", [&] { control_->OnReadProperties(bag); });
}

void ControlWidget::WriteProperties(store::PropertyBag& bag) {
  if (control_ != nullptr) Deliver("property write", [&] { control_->OnWriteProperties(bag); });
}

// ---- Surface and painting ----

bool ControlWidget::Resize(int width, int height) {
  // Returning false for an unchanged size is what keeps the allocation after SetExtent from
  // notifying the control a second time.
  if (surface_.valid() && surface_.width() == width && surface_.height() == height) return false;
  // An empty size is no change while there is no surface. With a surface it goes on: Create
  // releases it, and the result is true because the size did change.
  if (!surface_.valid() && (width <= 0 || height <= 0)) return false;
  // Create deletes the old DC, so the pen and brush must leave it first. The see-through surfaces
  // have the old size and go as well; the next paint makes new ones.
  DeselectOutlinePen();
  ReleaseShown();
  surface_.Create(width, height);
  SelectOutlinePen();
  stale_ = true;
  return true;
}

bool ControlWidget::MakeShown() {
  if (!surface_.valid()) return false;
  // shown_ and overWhite_ are made and released together, so a non-null shown_ means both exist at
  // the surface's size.
  if (shown_ != nullptr) return true;
  shown_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, surface_.width(), surface_.height());
  // cairo reports failure through the status of a non-null surface, so a null check would not
  // catch it. If either half fails, both are released and PaintSurface falls back to a plain
  // paint.
  if (cairo_surface_status(shown_) != CAIRO_STATUS_SUCCESS ||
      !overWhite_.Create(surface_.width(), surface_.height())) {
    ReleaseShown();
    return false;
  }
  return true;
}

void ControlWidget::ReleaseShown() {
  if (shown_ != nullptr) cairo_surface_destroy(shown_);
  shown_ = nullptr;
  overWhite_.Release();
}

uint32_t ControlWidget::ShownPixel(int x, int y) const {
  if (!surface_.valid() || x < 0 || y < 0 || x >= surface_.width() || y >= surface_.height()) {
    return 0;
  }
  // The DIB's top byte is no alpha, so full opacity is put in: 0x00102030 comes back as
  // 0xFF102030.
  if (!seeThrough_ || shown_ == nullptr) return 0xFF000000u | surface_.PixelAt(x, y);
  // cairo must finish pending drawing before the pixel memory is read directly.
  cairo_surface_flush(shown_);
  uint32_t pixel;
  std::memcpy(
      &pixel,
      cairo_image_surface_get_data(shown_) +
          static_cast<size_t>(y) * static_cast<size_t>(cairo_image_surface_get_stride(shown_)) +
          size_t(x) * 4,
      4);
  return pixel;
}

void ControlWidget::SelectOutlinePen() {
  if (!surface_.valid()) return;
  pen_ = gdi::CreatePen(PenStyleOf(drawStyle_), 1, ResolveColor(foreColor_));
  // If no pen could be made, the DC keeps the one it has and oldPen_ stays null, which
  // DeselectOutlinePen takes as nothing to restore.
  if (pen_ != nullptr) oldPen_ = gdi::SelectObject(surface_.dc(), pen_);
  // The outline is drawn without filling: the surface's brush is the hollow one.
  oldBrush_ = gdi::SelectObject(surface_.dc(), gdi::GetStockObject(gdi::NULL_BRUSH));
}

void ControlWidget::DeselectOutlinePen() {
  if (surface_.valid()) {
    // The originals go back in before the pen is deleted, because GDI objects should not be
    // deleted while selected into a DC. The members are then cleared, so a second call does
    // nothing.
    if (oldBrush_ != nullptr) gdi::SelectObject(surface_.dc(), oldBrush_);
    if (oldPen_ != nullptr) gdi::SelectObject(surface_.dc(), oldPen_);
  }
  oldBrush_ = nullptr;
  oldPen_ = nullptr;
  if (pen_ != nullptr) gdi::DeleteObject(pen_);
  pen_ = nullptr;
}

void ControlWidget::SetDrawStyle(int32_t style) {
  // Kept as given, so DrawStyle() returns what was set even when the pen differs: 9 reads back as
  // 9 but draws with a solid pen.
  drawStyle_ = style;
  DeselectOutlinePen();
  SelectOutlinePen();
}

void ControlWidget::SetForeColor(uint32_t color) {
  // Stored unresolved; a system colour is looked up each time the pen is made. A pen's colour is
  // fixed at creation, so a new pen replaces the old one.
  foreColor_ = color;
  DeselectOutlinePen();
  SelectOutlinePen();
}

void ControlWidget::PaintSurface() {
  if (!surface_.valid()) return;
  ++paints_;
  // Cleared before the control paints, so that a Resize from inside its paint handler can set it
  // again and the new surface gets painted by the next draw.
  stale_ = false;
  // The whole surface counts as changed unless the see-through derivation below narrows it down.
  lastChange_ = ChangedArea{0, 0, surface_.width(), surface_.height()};
  // See-through: one paint over black, drawn the same over white into the
  // surface's twin, so the control composes each frame once.
  const bool seeThrough = seeThrough_ && MakeShown();
  if (seeThrough) {
    surface_.Fill(kBlack);
    overWhite_.Fill(kWhite);
  }
  // The plain paint also serves when the see-through surfaces could not be made or the twin was
  // not accepted; the fill then replaces the black with the back colour.
  if (!seeThrough || !gdi::SetDrawingTwin(surface_.dc(), overWhite_.bitmap())) {
    surface_.Fill(backColor_);
    if (control_ != nullptr) Deliver("paint", [&] { control_->OnPaint(); });
    // GDI wrote to the pixels without cairo's knowledge, so cairo has to be told before it uses
    // the surface as a source.
    surface_.MarkDirty();
    return;
  }
  if (control_ != nullptr) Deliver("paint", [&] { control_->OnPaint(); });
  // A control that resized its surface while it painted left a new, stale one.
  if (!surface_.valid() || shown_ == nullptr) return;
  // Ends the doubling, so drawing the control does outside a paint reaches only surface_.
  gdi::SetDrawingTwin(surface_.dc(), nullptr);
  cairo_surface_flush(shown_);
  // Compares the two results pixel by pixel. One the control left alone is 0x000000 over black and
  // 0xFFFFFF over white, thus fully transparent; one it covered with a solid colour is the same in
  // both, thus opaque.
  lastChange_ =
      DeriveSeeThrough(surface_.bits(), overWhite_.bits(), surface_.stride(), surface_.width(),
                       surface_.height(), cairo_image_surface_get_data(shown_),
                       static_cast<size_t>(cairo_image_surface_get_stride(shown_)));
  cairo_surface_mark_dirty(shown_);
  surface_.MarkDirty();
}

void ControlWidget::Refresh() {
  // A control that is not on the screen has nothing to repaint; the first draw
  // after it appears paints it.
  if (!mapped_) {
    stale_ = true;
    return;
  }
  // Paints at once instead of waiting for the draw signal, so the new picture is in the surface
  // when this returns. The draw that follows finds stale_ false and only copies it.
  PaintSurface();
  // A frame of an animation changes a small part of a mostly transparent
  // surface: only that part, and what lies behind it, is drawn again.
  if (!lastChange_.empty()) {
    gtk_widget_queue_draw_area(area_, lastChange_.x, lastChange_.y, lastChange_.width,
                               lastChange_.height);
  }
}

gboolean ControlWidget::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<ControlWidget*>(data);
  if (!self->surface_.valid()) return TRUE;
  // An expose without a pending change only copies the finished surface; the control is not asked
  // to paint again.
  if (self->stale_) self->PaintSurface();
  // The paint handler may have resized the control to nothing, so the surface is checked once
  // more.
  if (!self->surface_.valid()) return TRUE;
  cairo_surface_t* source =
      self->seeThrough_ && self->shown_ != nullptr ? self->shown_ : self->surface_.cairo();
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_paint(cr);
  if (self->shownObserver_) {
    // Called through a copy, so an observer that replaces or clears itself does not destroy the
    // function that is running.
    auto observer = self->shownObserver_;
    observer();
  }
  return TRUE;
}

void ControlWidget::OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<ControlWidget*>(data);
  if (self->Resize(allocation->width, allocation->height) && self->control_ != nullptr) {
    Deliver("resize", [&] { self->control_->OnResize(); });
  }
}

void ControlWidget::SetExtent(float widthTwips, float heightTwips) {
  // At 15 twips per pixel, an extent of 1500 by 300 becomes 100 by 20 pixels; negative extents
  // become 0.
  const int width = std::max(0, TwipsToPixels(widthTwips));
  const int height = std::max(0, TwipsToPixels(heightTwips));
  gtk_widget_set_size_request(area_, width, height);
  // The control relies on its resize notification arriving before this returns;
  // the allocation that follows finds the surface already at that size.
  if (Resize(width, height) && control_ != nullptr)
    Deliver("resize", [&] { control_->OnResize(); });
  gtk_widget_queue_resize(area_);
}

void ControlWidget::OnMap(GtkWidget*, gpointer data) {
  auto* self = static_cast<ControlWidget*>(data);
  // Set before the show notification, so a Refresh the control makes while handling it paints
  // right away instead of being put off.
  self->mapped_ = true;
  self->stale_ = true;
  if (self->control_ != nullptr) Deliver("show", [&] { self->control_->OnShow(); });
}

void ControlWidget::OnUnmap(GtkWidget*, gpointer data) {
  auto* self = static_cast<ControlWidget*>(data);
  self->mapped_ = false;
  if (self->control_ != nullptr) Deliver("hide", [&] { self->control_->OnHide(); });
}

void ControlWidget::OnRealize(GtkWidget*, gpointer data) {
  // A cursor chosen before realization had no input window to go to; now that the window exists it
  // is applied.
  static_cast<ControlWidget*>(data)->ApplyCursor();
}

// ---- Mouse ----

bool ControlWidget::Hit(float x, float y) {
  // Without a control or while disabled nothing is hit, and the mouse handlers return FALSE, which
  // lets GTK offer the event to the parent widgets.
  if (control_ == nullptr || !enabled_) return false;
  // Starts as a miss, so a control that does not answer gets no mouse notification.
  int32_t hit = 0;
  Deliver("hit test", [&] { control_->OnHitTest(x, y, hit); });
  return hit == kHitResultHit;
}

gboolean ControlWidget::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<ControlWidget*>(data);
  // A double click arrives as two presses and then this extra event; the presses
  // carry it to the control, the observer sees the extra one.
  if (event->type == GDK_2BUTTON_PRESS && self->doubleClickObserver_ && self->enabled_) {
    const int16_t button = ButtonOf(event->button);
    const float x = static_cast<float>(event->x), y = static_cast<float>(event->y);
    if (button != 0 && self->Hit(x, y)) {
      auto observer = self->doubleClickObserver_;
      observer(button, x, y);
      return TRUE;
    }
  }
  // The extra double and triple press events end here: consumed while enabled, passed on while
  // disabled.
  if (event->type != GDK_BUTTON_PRESS) return self->enabled_;
  const int16_t button = ButtonOf(event->button);
  const float x = static_cast<float>(event->x), y = static_cast<float>(event->y);
  if (button == 0 || !self->Hit(x, y)) return FALSE;
  // Recorded only after the hit test succeeded, so a press that missed cannot become a click on
  // release.
  if (button == kLeftButton) self->pressed_ = true;
  Deliver("mouse down", [&] { self->control_->OnMouseDown(button, ShiftOf(event->state), x, y); });
  return TRUE;
}

gboolean ControlWidget::OnButtonRelease(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<ControlWidget*>(data);
  const int16_t button = ButtonOf(event->button);
  const float x = static_cast<float>(event->x), y = static_cast<float>(event->y);
  // Read and then cleared ahead of the hit test: a release off the control ends the press too, and
  // cannot leave it pending for a later release.
  const bool wasPressed = self->pressed_ && button == kLeftButton;
  if (button == kLeftButton) self->pressed_ = false;
  if (button == 0 || !self->Hit(x, y)) return FALSE;
  Deliver("mouse up", [&] { self->control_->OnMouseUp(button, ShiftOf(event->state), x, y); });
  // A click is a left press and release both on the control; the handler above
  // may have disabled or detached it.
  const int w = gtk_widget_get_allocated_width(widget);
  const int h = gtk_widget_get_allocated_height(widget);
  // GTK sends the release here even when the pointer has left the area with the button held, so
  // the position is checked. In an area 100 pixels wide, x = 99.5 still clicks and x = 100 does
  // not.
  if (wasPressed && x >= 0 && y >= 0 && x < w && y < h && self->control_ != nullptr &&
      self->enabled_) {
    Deliver("click", [&] { self->control_->OnClick(); });
  }
  return TRUE;
}

gboolean ControlWidget::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<ControlWidget*>(data);
  const float x = static_cast<float>(event->x), y = static_cast<float>(event->y);
  if (!self->Hit(x, y)) return FALSE;
  Deliver("mouse move", [&] {
    self->control_->OnMouseMove(ButtonsHeld(event->state), ShiftOf(event->state), x, y);
  });
  return TRUE;
}

void ControlWidget::SetMousePointer(int16_t pointer) {
  // Checked before anything is stored, so a rejected value such as 16 or 98 leaves the pointer as
  // it was.
  if (!IsPointerShape(pointer)) {
    throw vb::RuntimeError(kErrInvalidPropertyValue, "ucAniGIF", "Invalid property value");
  }
  mousePointer_ = pointer;
  ApplyCursor();
}

void ControlWidget::SetMouseIcon(picture::PicturePtr icon) {
  mouseIcon_ = std::move(icon);
  ApplyCursor();
}

void ControlWidget::ApplyCursor() {
  // No input window exists before realization; the setting is kept and OnRealize calls this again.
  GdkWindow* window = InputWindowOf(area_);
  if (window == nullptr) return;
  GdkDisplay* display = gtk_widget_get_display(area_);
  // Stays null for shape 0, for the custom shape without an icon and when the icon surface cannot
  // be made; the window then inherits its parent's cursor.
  GdkCursor* cursor = nullptr;
  if (mousePointer_ == kPointerCustom && mouseIcon_) {
    // The icon's transparent pixels are not drawn: a key colour marks them.
    constexpr uint32_t kKey = 0x00FF00FF;
    DibSurface icon;
    if (icon.Create(mouseIcon_->PixelWidth(), mouseIcon_->PixelHeight())) {
      icon.Fill(kKey);
      // The source rectangle starts at the picture's full height and has a negative height,
      // because picture coordinates run upwards while the surface's rows run down.
      mouseIcon_->Render(icon.dc(), 0, 0, icon.width(), icon.height(), 0, mouseIcon_->Height(),
                         mouseIcon_->Width(), -mouseIcon_->Height());
      cairo_surface_t* argb =
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon.width(), icon.height());
      cairo_surface_flush(argb);
      unsigned char* out = cairo_image_surface_get_data(argb);
      const int stride = cairo_image_surface_get_stride(argb);
      for (int y = 0; y < icon.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < icon.width(); ++x) {
          const uint32_t rgb = icon.PixelAt(x, y);
          // Pixels end up either fully transparent or fully opaque, so the colour needs no scaling
          // for cairo's premultiplied format.
          row[x] = rgb == 0xFF00FF ? 0u : (0xFF000000u | rgb);
        }
      }
      cairo_surface_mark_dirty(argb);
      cursor = gdk_cursor_new_from_surface(display, argb, 0, 0);
      cairo_surface_destroy(argb);
    }
  } else if (const char* name = CursorName(mousePointer_)) {
    cursor = gdk_cursor_new_from_name(display, name);
  }
  // The window takes its own reference to the cursor, so the one held here is released afterwards.
  gdk_window_set_cursor(window, cursor);
  if (cursor != nullptr) g_object_unref(cursor);
}

// ---- Units, container, store, downloads, messages ----

float ControlWidget::ScaleX(float value, host::ScaleUnit from, host::ScaleUnit to) const {
  // Both axes have the same number of twips per pixel, so ScaleX and ScaleY share one conversion.
  return Convert(value, from, to);
}

float ControlWidget::ScaleY(float value, host::ScaleUnit from, host::ScaleUnit to) const {
  return Convert(value, from, to);
}

user::HWND ControlWidget::ParentWindow(const std::string& propertyName) const {
  if (g_ascii_strcasecmp(propertyName.c_str(), "hWnd") != 0) return nullptr;
  // The window may have been destroyed since the constructor got its handle, so it is checked at
  // each call rather than handed out stale.
  return user::IsWindow(container_) ? container_ : nullptr;
}

void ControlWidget::PropertyChanged(const std::string&) {
  ++notices_;
}

std::unique_ptr<store::PropertyBag> ControlWidget::NewPropertyBag() const {
  return std::make_unique<store::PropertyBag>();
}

void ControlWidget::AsyncRead(const std::string& target, host::AsyncReadType type,
                              const std::string& propertyName, uint32_t options) {
  // Starting a read without a service raises an error the control can see, whereas cancelling
  // without one is silently ignored, as nothing can be running.
  if (downloads_ == nullptr) {
    throw vb::RuntimeError(kErrNoDownloads, "AsyncRead", "No download service");
  }
  downloads_->AsyncRead(*this, target, type, propertyName, options);
}

void ControlWidget::CancelAsyncRead(const std::string& propertyName) {
  if (downloads_ != nullptr) downloads_->CancelAsyncRead(*this, propertyName);
}

void ControlWidget::OnAsyncReadProgress(host::AsyncProperty& property) {
  // The control can be detached while a download is still running; its reports are then dropped.
  if (control_ != nullptr)
    Deliver("download progress", [&] { control_->OnAsyncReadProgress(property); });
}

void ControlWidget::OnAsyncReadComplete(host::AsyncProperty& property) {
  if (control_ != nullptr)
    Deliver("download completion", [&] { control_->OnAsyncReadComplete(property); });
}

int32_t ControlWidget::MsgBox(const std::string& text, uint32_t flags, const std::string& title) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(area_);
  // For an area that is not inside a window, the toplevel is just its topmost ancestor or the area
  // itself; the box is then shown without a parent.
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  return ShowMessageBox(parent, text, flags, title);
}

}  // namespace gtkhost
