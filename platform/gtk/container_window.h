#pragma once
// A GTK toplevel as the window handle its controls see: a user::HWND served by
// the GLib loop, whose message handler turns the caption-drag message into the
// window manager's move (or GDK's own when there is no window manager), and a
// capture release that ends GDK's pointer grab.
#include <gtk/gtk.h>

#include <functional>

#include "platform/user/user.h"

namespace gtkhost {

class ContainerWindow {
 public:
  // The window must outlive this object; the handle is destroyed with it.
  ContainerWindow(GtkWindow* window, user::MessageLoop& loop);
  ~ContainerWindow();
  ContainerWindow(const ContainerWindow&) = delete;
  ContainerWindow& operator=(const ContainerWindow&) = delete;

  user::HWND hWnd() const { return hwnd_; }
  GtkWindow* window() const { return window_; }

  // Sees every message sent to the handle before it is handled (tests, status lines).
  using Observer = std::function<void(user::UINT, uintptr_t, intptr_t)>;
  void SetObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  intptr_t Handle(user::UINT message, uintptr_t wParam, intptr_t lParam);
  void BeginMove();

  GtkWindow* window_;
  user::HWND hwnd_;
  Observer observer_;
};

// The GTK window behind a handle made by a ContainerWindow; nullptr for any other.
GtkWindow* WindowOfHandle(user::HWND window);

// Ends the pointer grab of the display (the implicit one of a pressed button included).
void ReleasePointerGrab();

}  // namespace gtkhost
