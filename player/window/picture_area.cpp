#include "player/window/picture_area.h"

#include "platform/gtk/mouse_state.h"
#include "platform/gtk/twips.h"

namespace player {

PictureArea::PictureArea(int widthPx, int heightPx, picture::PicturePtr picture,
                         uint32_t backColor) {
  box_ = gtk_event_box_new();
  g_object_ref_sink(box_);
  gtk_widget_set_size_request(box_, widthPx, heightPx);
  gtk_widget_add_events(box_,
                        GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  if (picture) {
    // The picture is drawn once into a surface of its own size over the window's colour.
    if (surface_.Create(picture->PixelWidth(), picture->PixelHeight())) {
      surface_.Fill(backColor);
      picture->Render(surface_.dc(), 0, 0, surface_.width(), surface_.height(), 0,
                      picture->Height(), picture->Width(), -picture->Height());
      surface_.MarkDirty();
    }
    g_signal_connect(box_, "draw", G_CALLBACK(&PictureArea::OnDraw), this);
  }
  // Drawn on the window's own surface: a picture area with a window of its own
  // would hide the controls with input windows that lie in front of it.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box_), FALSE);
  g_signal_connect(box_, "motion-notify-event", G_CALLBACK(&PictureArea::OnMotion), this);
  g_signal_connect(box_, "button-press-event", G_CALLBACK(&PictureArea::OnPress), this);
  g_signal_connect(box_, "button-release-event", G_CALLBACK(&PictureArea::OnRelease), this);
}

PictureArea::~PictureArea() {
  g_signal_handlers_disconnect_by_data(box_, this);
  gtk_widget_destroy(box_);
  g_object_unref(box_);
}

gboolean PictureArea::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<PictureArea*>(data);
  if (!self->surface_.valid()) return FALSE;
  cairo_set_source_surface(cr, self->surface_.cairo(), 0, 0);
  cairo_paint(cr);
  return TRUE;  // the area has no children, and the theme's background would cover the picture
}

gboolean PictureArea::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<PictureArea*>(data);
  if (self->MouseMove) {
    auto handler = self->MouseMove;
    handler(gtkhost::ButtonsHeld(event->state), gtkhost::ShiftOf(event->state),
            static_cast<float>(event->x) * gtkhost::kTwipsPerPixel,
            static_cast<float>(event->y) * gtkhost::kTwipsPerPixel);
  }
  return TRUE;
}

gboolean PictureArea::OnPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<PictureArea*>(data);
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    self->pressed_ = true;
  }
  return TRUE;
}

gboolean PictureArea::OnRelease(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<PictureArea*>(data);
  if (event->button != GDK_BUTTON_PRIMARY || !self->pressed_) return TRUE;
  self->pressed_ = false;
  const bool inside = event->x >= 0 && event->y >= 0 &&
                      event->x < gtk_widget_get_allocated_width(widget) &&
                      event->y < gtk_widget_get_allocated_height(widget);
  if (inside && self->Click) {
    auto handler = self->Click;
    handler();
  }
  return TRUE;
}

}  // namespace player
