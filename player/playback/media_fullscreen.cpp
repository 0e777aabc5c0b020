/*
 * Takes the picture and its control bar out of their home box, puts them in an undecorated window
 * over the monitor, and puts them back when the object is destroyed. The constructor notes both
 * places before moving anything, and the destructor undoes the moves in the same order. Pointer
 * motion runs ShowControls, which restarts a single timer; when it runs out, HideControls hides
 * the bar and the pointer. Key and Leave may destroy the object while they run, so the signal
 * handlers call copies of them.
 */
#include "player/playback/media_fullscreen.h"

#include "player/keys/key_table.h"

namespace player {

namespace {
int PositionIn(GtkWidget* box, GtkWidget* child) {
  int position = 0;
  gtk_container_child_get(GTK_CONTAINER(box), child, "position", &position, nullptr);
  return position;
}

// Moves a widget from one container to another, keeping it alive in between.
void Move(GtkWidget* widget, GtkWidget* from, const std::function<void()>& add) {
  // Removing the widget drops the container's reference, which may be the last one. The extra
  // reference is held until add() has given the widget a new parent.
  g_object_ref(widget);
  gtk_container_remove(GTK_CONTAINER(from), widget);
  add();
  g_object_unref(widget);
}
}  // namespace

FullScreenWindow::FullScreenWindow(GtkWidget* content, GtkWidget* bar, GtkWidget* homeBox)
    : content_(content), bar_(bar), home_(homeBox) {
  // Both places are read before either widget moves. With the content at 0 and the bar at 1,
  // reading the bar after the content had left would give 0.
  position_ = PositionIn(home_, content_);
  if (bar_ != nullptr) {
    barPosition_ = PositionIn(home_, bar_);
    barWasVisible_ = gtk_widget_get_visible(bar_);
  }
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
  gtk_window_set_title(GTK_WINDOW(window_), "Velmora full screen");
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
  gtk_widget_add_events(window_, GDK_POINTER_MOTION_MASK);

  // The bar lies over the bottom of the picture, so hiding it leaves the picture's size alone.
  stack_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(window_), stack_);
  Move(content_, home_, [&] { gtk_container_add(GTK_CONTAINER(stack_), content_); });
  if (bar_ != nullptr) {
    Move(bar_, home_, [&] { gtk_overlay_add_overlay(GTK_OVERLAY(stack_), bar_); });
    gtk_widget_set_valign(bar_, GTK_ALIGN_END);
    gtk_widget_set_halign(bar_, GTK_ALIGN_FILL);
  }

  g_signal_connect(window_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
                     auto* self = static_cast<FullScreenWindow*>(data);
                     if (self->Key) {
                       // The copy keeps the callable alive if it destroys this window, and the
                       // member with it. A handler that does so must return true, because after
                       // false self is read again below.
                       auto key = self->Key;
                       if (key(event)) return TRUE;  // this window may be gone now
                     }
                     if (!LeavesFullScreen(event->keyval) || !self->Leave) return FALSE;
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
                     // TRUE stops GTK from destroying the window itself, which would take the
                     // content and the bar with it. The destructor destroys it once both have
                     // moved out.
                     return TRUE;
                   }),
                   this);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(&FullScreenWindow::OnMotion), this);
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  // Starts the first wait. ControlsObserver cannot be set yet, so this first showing is not
  // reported.
  ShowControls();
}

FullScreenWindow::~FullScreenWindow() {
  // The timer holds a bare pointer to this object, so it must not outlive it.
  if (hideTimer_ != 0) g_source_remove(hideTimer_);
  // Moving and destroying widgets can emit signals, so the handlers go first and none reaches an
  // object half taken down.
  g_signal_handlers_disconnect_by_data(window_, this);
  if (GdkWindow* w = gtk_widget_get_window(window_)) gdk_window_set_cursor(w, nullptr);
  // The content goes back first. With old places 0 and 1 it takes 0 while the bar is still away,
  // and the bar then lands behind it at 1.
  Move(content_, stack_, [&] {
    gtk_box_pack_start(GTK_BOX(home_), content_, TRUE, TRUE, 0);
    gtk_box_reorder_child(GTK_BOX(home_), content_, position_);
  });
  if (bar_ != nullptr) {
    Move(bar_, stack_, [&] {
      gtk_box_pack_start(GTK_BOX(home_), bar_, FALSE, FALSE, 0);
      gtk_box_reorder_child(GTK_BOX(home_), bar_, barPosition_);
    });
    gtk_widget_set_valign(bar_, GTK_ALIGN_FILL);
    // The timer may have hidden the bar, so its visibility from before full screen is restored.
    gtk_widget_set_visible(bar_, barWasVisible_);
  }
  gtk_widget_destroy(window_);
}

gboolean FullScreenWindow::OnMotion(GtkWidget*, GdkEventMotion*, gpointer data) {
  static_cast<FullScreenWindow*>(data)->ShowControls();
  return FALSE;
}

gboolean FullScreenWindow::OnHideTimer(gpointer data) {
  auto* self = static_cast<FullScreenWindow*>(data);
  // GLib drops this source on return. Clearing the id first keeps ShowControls and the destructor
  // from removing a source that no longer exists.
  self->hideTimer_ = 0;
  self->HideControls();
  return G_SOURCE_REMOVE;
}

void FullScreenWindow::ShowControls() {
  // Each motion starts the wait again.
  if (hideTimer_ != 0) g_source_remove(hideTimer_);
  hideTimer_ = g_timeout_add(kHideAfterMs, &FullScreenWindow::OnHideTimer, this);
  // The wait was restarted above even if the controls are already showing. The observer hears of
  // changes, not of every motion.
  if (controlsShown_) return;
  controlsShown_ = true;
  if (bar_ != nullptr && barWasVisible_) gtk_widget_show(bar_);
  if (GdkWindow* w = gtk_widget_get_window(window_)) gdk_window_set_cursor(w, nullptr);
  if (ControlsObserver) {
    auto observer = ControlsObserver;
    observer(true);
  }
}

void FullScreenWindow::HideControls() {
  if (!controlsShown_) return;
  controlsShown_ = false;
  if (bar_ != nullptr) gtk_widget_hide(bar_);
  if (GdkWindow* w = gtk_widget_get_window(window_)) {
    GdkCursor* none = gdk_cursor_new_from_name(gdk_window_get_display(w), "none");
    gdk_window_set_cursor(w, none);
    // The GDK window keeps its own reference to the cursor, so ours is given up here. The cursor
    // can be null, and setting null just gives the default pointer.
    if (none != nullptr) g_object_unref(none);
  }
  if (ControlsObserver) {
    auto observer = ControlsObserver;
    observer(false);
  }
}

}  // namespace player
