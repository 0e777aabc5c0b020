/*
 * Links a GTK window to a user::HWND and starts a window move when a caption press arrives as a
 * message. The constructor installs the message handler and records the pair in a map shared by
 * all instances, which WindowOfHandle searches; the destructor undoes both.
 */
#include "platform/gtk/container_window.h"

#include <map>

namespace gtkhost {

namespace {
std::map<user::HWND, GtkWindow*>& Windows() {
  static std::map<user::HWND, GtkWindow*> windows;
  return windows;
}
}  // namespace

GtkWindow* WindowOfHandle(user::HWND window) {
  auto found = Windows().find(window);
  return found == Windows().end() ? nullptr : found->second;
}

void ReleasePointerGrab() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  gdk_seat_ungrab(gdk_display_get_default_seat(display));
}

ContainerWindow::ContainerWindow(GtkWindow* window, user::MessageLoop& loop)
    : window_(window), hwnd_(user::CreateWindowHandle(loop)) {
  // The handler captures this, so the object must stay at its address until the destructor
  // destroys the handle.
  user::SetMessageHandler(hwnd_, [this](user::UINT message, uintptr_t wParam, intptr_t lParam) {
    return Handle(message, wParam, lParam);
  });
  user::SetReleaseCaptureHandler(&ReleasePointerGrab);
  Windows()[hwnd_] = window_;
}

ContainerWindow::~ContainerWindow() {
  Windows().erase(hwnd_);
  user::SetReleaseCaptureHandler(nullptr);
  user::DestroyWindowHandle(hwnd_);
}

intptr_t ContainerWindow::Handle(user::UINT message, uintptr_t wParam, intptr_t lParam) {
  // The observer runs first, so it sees a caption press before the move begins. Every message
  // returns 0.
  if (observer_) observer_(message, wParam, lParam);
  if (message == user::WM_NCLBUTTONDOWN && wParam == user::HTCAPTION) BeginMove();
  return 0;
}

void ContainerWindow::BeginMove() {
  // A widget has no GdkWindow until it is realized, and then there is nothing to move.
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  if (gdkWindow == nullptr || display == nullptr) return;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  if (pointer == nullptr) return;
  GdkModifierType state{};
  gdk_device_get_state(pointer, gdk_get_default_root_window(), nullptr, &state);
  // The system's move follows the pointer only while the left button is held; a
  // caption message without it leaves the window where it is.
  if ((state & GDK_BUTTON1_MASK) == 0) return;
  gint rootX = 0, rootY = 0;
  gdk_device_get_position(pointer, nullptr, &rootX, &rootY);
  // Takes the pointer position in root coordinates, as read above. Outside event handling the time
  // is GDK_CURRENT_TIME.
  gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, rootX, rootY,
                             gtk_get_current_event_time());
}

}  // namespace gtkhost
