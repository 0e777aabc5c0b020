/*
 * Moves a widget between its home box and a borderless top-level window without destroying it. The
 * constructor notes the widget's place and moves it out, the destructor moves it back, so the
 * object's lifetime is the time spent in full screen. Escape and a close request only call Leave;
 * ending full screen is up to the callback. The home box is kept as a plain pointer and must
 * outlive this object.
 */
#include "player/media_fullscreen.h"

namespace player {

namespace {
int PositionIn(GtkWidget* box, GtkWidget* child) {
  int position = 0;
  gtk_container_child_get(GTK_CONTAINER(box), child, "position", &position, nullptr);
  return position;
}
}  // namespace

FullScreenWindow::FullScreenWindow(GtkWidget* content, GtkWidget* homeBox)
    : content_(content), home_(homeBox) {
  // Read while the box still holds the content; once removed, the child has no position to ask
  // for.
  position_ = PositionIn(home_, content_);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
  gtk_window_set_title(GTK_WINDOW(window_), "Velmora full screen");
  // This size stays in use when no monitor is found.
  GdkRectangle screen{0, 0, 800, 600};
  GdkDisplay* display = gtk_widget_get_display(content_);
  GtkWidget* toplevel = gtk_widget_get_toplevel(content_);
  GdkWindow* where = gtk_widget_get_window(toplevel);
  if (GdkMonitor* monitor = where != nullptr ? gdk_display_get_monitor_at_window(display, where)
                                             : gdk_display_get_primary_monitor(display)) {
    gdk_monitor_get_geometry(monitor, &screen);
  }
  // Without a window manager the request to go full screen has nobody to serve
  // it, so the window also takes the monitor's place and size itself.
  gtk_window_move(GTK_WINDOW(window_), screen.x, screen.y);
  gtk_window_set_default_size(GTK_WINDOW(window_), screen.width, screen.height);
  gtk_window_fullscreen(GTK_WINDOW(window_));

  // The box may hold the only reference, and removing the content would then destroy it before the
  // window takes it.
  g_object_ref(content_);
  gtk_container_remove(GTK_CONTAINER(home_), content_);
  gtk_container_add(GTK_CONTAINER(window_), content_);
  g_object_unref(content_);

  g_signal_connect(window_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
                     auto* self = static_cast<FullScreenWindow*>(data);
                     if (event->keyval != GDK_KEY_Escape || !self->Leave) return FALSE;
                     // The copy keeps the callable alive while it runs, even if it destroys this
                     // object and its Leave member.
                     auto leave = self->Leave;
                     leave();  // may destroy this window
                     return TRUE;
                   }),
                   this);
  // Closing the window by the window manager leaves full screen the same way.
  g_signal_connect(window_, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     auto* self = static_cast<FullScreenWindow*>(data);
                     if (self->Leave) {
                       auto leave = self->Leave;
                       leave();
                     }
                     // TRUE stops GTK's default handling, which would destroy the window with the
                     // content still inside.
                     return TRUE;
                   }),
                   this);
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

FullScreenWindow::~FullScreenWindow() {
  // Goes first, so that no handler runs with this object during the moves below.
  g_signal_handlers_disconnect_by_data(window_, this);
  g_object_ref(content_);
  gtk_container_remove(GTK_CONTAINER(window_), content_);
  gtk_box_pack_start(GTK_BOX(home_), content_, TRUE, TRUE, 0);
  // Packing appends at the end, so the child is then moved to its old index.
  gtk_box_reorder_child(GTK_BOX(home_), content_, position_);
  g_object_unref(content_);
  gtk_widget_destroy(window_);
}

}  // namespace player
