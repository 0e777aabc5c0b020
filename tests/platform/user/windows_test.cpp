/*
 * Checks window handles, message delivery and mouse capture without firing a timer. A loop is
 * needed only because each window is created on one. Messages go straight to the handler set for
 * the window, and the handler's return value becomes the result of SendMessageA. The capture
 * handler is set with neither window nor loop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/user/user.h"
#include "platform/user/virtual_clock_loop.h"

namespace {

using user::HWND;

TEST(WindowHandles, LiveUntilDestroyed) {
  user::VirtualClockLoop loop;
  HWND a = user::CreateWindowHandle(loop);
  HWND b = user::CreateWindowHandle(loop);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_TRUE(user::IsWindow(a));
  EXPECT_EQ(user::LoopOf(a), &loop);
  user::DestroyWindowHandle(a);
  EXPECT_FALSE(user::IsWindow(a));
  EXPECT_EQ(user::LoopOf(a), nullptr);
  EXPECT_TRUE(user::IsWindow(b));
  user::DestroyWindowHandle(a);  // twice: ignored
  user::DestroyWindowHandle(nullptr);
  EXPECT_FALSE(user::IsWindow(nullptr));
  user::DestroyWindowHandle(b);
}

TEST(WindowMessages, SendMessageReachesTheHandler) {
  user::VirtualClockLoop loop;
  HWND window = user::CreateWindowHandle(loop);
  EXPECT_EQ(user::SendMessageA(window, user::WM_NCLBUTTONDOWN, user::HTCAPTION, 0), 0);  // none yet

  struct Sent {
    user::UINT message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent;
  user::SetMessageHandler(window, [&](user::UINT m, uintptr_t w, intptr_t l) {
    sent.push_back({m, w, l});
    // A value other than the 0 returned when no handler is reached, so the check shows that the
    // result is passed back.
    return intptr_t{42};
  });
  EXPECT_EQ(user::SendMessageA(window, user::WM_NCLBUTTONDOWN, user::HTCAPTION, -7), 42);
  EXPECT_EQ(sent, (std::vector<Sent>{{user::WM_NCLBUTTONDOWN, user::HTCAPTION, -7}}));

  user::DestroyWindowHandle(window);
  EXPECT_EQ(user::SendMessageA(window, user::WM_NCLBUTTONDOWN, user::HTCAPTION, 0), 0);
  EXPECT_EQ(sent.size(), 1u);
}

TEST(WindowMessages, HandlerMayDestroyItsWindow) {
  user::VirtualClockLoop loop;
  HWND window = user::CreateWindowHandle(loop);
  int calls = 0;
  // The handler still uses its captures after destroying its window, so the callable has to stay
  // alive until it returns.
  user::SetMessageHandler(window, [&, window](user::UINT, uintptr_t, intptr_t) {
    user::DestroyWindowHandle(window);
    return intptr_t{++calls};
  });
  EXPECT_EQ(user::SendMessageA(window, 1, 0, 0), 1);
  EXPECT_FALSE(user::IsWindow(window));
}

TEST(MouseCapture, ReleaseCaptureCallsTheHostHandler) {
  int released = 0;
  user::SetReleaseCaptureHandler([&] { ++released; });
  EXPECT_NE(user::ReleaseCapture(), 0);
  EXPECT_EQ(released, 1);
  // Removes the handler, which refers to a local of this test and is tied to no window that would
  // take it along.
  user::SetReleaseCaptureHandler(nullptr);
  EXPECT_NE(user::ReleaseCapture(), 0);  // without a host it still succeeds
  EXPECT_EQ(released, 1);
}

}  // namespace
