#pragma once
// A borderless window covering the screen that a widget moves into while it is
// full screen, and back out of at the same place of its home box.
#include <gtk/gtk.h>

#include <functional>

namespace player {

class FullScreenWindow {
 public:
  // Moves content out of its home box into a new full-screen window.
  FullScreenWindow(GtkWidget* content, GtkWidget* homeBox);
  // Puts the content back at its former place and closes the window.
  ~FullScreenWindow();
  FullScreenWindow(const FullScreenWindow&) = delete;
  FullScreenWindow& operator=(const FullScreenWindow&) = delete;

  // Escape pressed in the window.
  std::function<void()> Leave;

 private:
  GtkWidget* window_;
  GtkWidget* content_;
  GtkWidget* home_;
  int position_ = 0;
};

}  // namespace player
