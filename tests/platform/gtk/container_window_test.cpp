/*
 * Checks the window handle that a ContainerWindow gives a GTK window. The fixture supplies a real
 * toplevel window and a GLib loop, and each test puts a container on them. One test follows the
 * handle and its timer past the container's end; the other sends messages through the handle and
 * watches what the observer, the window position and the pointer grab show.
 */
#include "platform/gtk/container_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/gtk/glib_loop.h"
#include "tests/support/eventually.h"
#include "tests/support/toolkit/toolkit_environment.h"

namespace gtkhost {
namespace {

class ContainerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 50, 40);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no window was made.
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }
  GLibLoop loop_;
  GtkWidget* window_ = nullptr;
};

TEST_F(ContainerWindowTest, TheHandleLivesOnTheLoopAsLongAsTheObject) {
  user::HWND hwnd;
  {
    ContainerWindow container(GTK_WINDOW(window_), loop_);
    hwnd = container.hWnd();
    EXPECT_TRUE(user::IsWindow(hwnd));
    EXPECT_EQ(user::LoopOf(hwnd), &loop_);
    EXPECT_EQ(WindowOfHandle(hwnd), GTK_WINDOW(window_));
    // The timer is never killed here, so the zero count after the scope shows that it goes with
    // the container.
    EXPECT_EQ(user::SetTimer(hwnd, 1, 1000, nullptr), 1u) << "its timers run on the loop";
    EXPECT_EQ(loop_.ArmedTimerCount(), 1u);
  }
  EXPECT_FALSE(user::IsWindow(hwnd));
  EXPECT_EQ(WindowOfHandle(hwnd), nullptr);
  EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
}

TEST_F(ContainerWindowTest, TheCaptionMessageIsHandledAndSeenWithoutAButtonHeld) {
  ContainerWindow container(GTK_WINDOW(window_), loop_);
  gtk_widget_show_all(window_);
  // Mapping completes asynchronously, and the position read below is the reference for the later
  // comparisons.
  ASSERT_TRUE(testsupport::Eventually([&] { return gtk_widget_get_mapped(window_) != 0; }));
  std::vector<std::pair<user::UINT, uintptr_t>> seen;
  container.SetObserver([&](user::UINT m, uintptr_t w, intptr_t) { seen.emplace_back(m, w); });
  int x0 = 0, y0 = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x0, &y0);

  // Releasing the capture and then sending a caption press is the usual Win32 way to start moving
  // a window.
  EXPECT_EQ(user::ReleaseCapture(), 1);
  EXPECT_EQ(user::SendMessageA(container.hWnd(), user::WM_NCLBUTTONDOWN, user::HTCAPTION, 0), 0);
  user::SendMessageA(container.hWnd(), user::WM_TIMER, 3, 0);
  // With no button held the system's move has nothing to follow: the window stays.
  auto stays = [&] {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    // The size check also catches further messages reaching the observer during the wait.
    return x == x0 && y == y0 && seen.size() == 2;
  };
  EXPECT_TRUE(testsupport::Holds(stays, std::chrono::milliseconds(50)));
  EXPECT_EQ(seen, (std::vector<std::pair<user::UINT, uintptr_t>>{{user::WM_NCLBUTTONDOWN, 2},
                                                                 {user::WM_TIMER, 3}}));
  int x1 = 0, y1 = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x1, &y1);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = gdk_seat_get_pointer(seat);
  EXPECT_FALSE(gdk_display_device_is_grabbed(gdk_display_get_default(), pointer))
      << "no grab left behind";
}

}  // namespace
}  // namespace gtkhost
