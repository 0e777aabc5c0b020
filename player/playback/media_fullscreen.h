#pragma once
// A borderless window covering the screen that the picture and its control
// bar move into while they are full screen, and back out of at the same places
// of their home box. The bar and the pointer show on motion and hide after a
// few seconds without.
#include <gtk/gtk.h>

#include <functional>

namespace player {

class FullScreenWindow {
 public:
  // How long the bar and the pointer stay after the last motion.
  static constexpr guint kHideAfterMs = 3000;

  // Moves content and bar (children of homeBox; bar may be null) into a new
  // full-screen window, the bar over the bottom of the picture.
  FullScreenWindow(GtkWidget* content, GtkWidget* bar, GtkWidget* homeBox);
  // Puts content and bar back at their former places and closes the window.
  ~FullScreenWindow();
  FullScreenWindow(const FullScreenWindow&) = delete;
  FullScreenWindow& operator=(const FullScreenWindow&) = delete;

  GtkWindow* window() const { return GTK_WINDOW(window_); }
  bool ControlsShown() const { return controlsShown_; }

  // A key pressed in the window; true when it was handled. Escape leaves
  // full screen when this does not handle it.
  std::function<bool(GdkEventKey*)> Key;
  // Escape pressed in the window, or the window closed.
  std::function<void()> Leave;
  // Sees the bar and the pointer show (true) and hide (false).
  std::function<void(bool)> ControlsObserver;

 private:
  static gboolean OnMotion(GtkWidget*, GdkEventMotion*, gpointer self);
  static gboolean OnHideTimer(gpointer self);
  void ShowControls();
  void HideControls();

  GtkWidget* window_;
  GtkWidget* stack_;
  GtkWidget* content_;
  GtkWidget* bar_;
  GtkWidget* home_;
  int position_ = 0;
  int barPosition_ = 0;
  bool barWasVisible_ = false;
  bool controlsShown_ = false;
  guint hideTimer_ = 0;
};

}  // namespace player
