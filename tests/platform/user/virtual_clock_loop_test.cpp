/*
 * Checks timers and posted tasks on a clock that moves only when a test drives it, so firing times
 * can be compared to the millisecond. A test arms timers by window and id, moves the clock with
 * Advance or RunNextTimer, then reads the firings that Proc1 and Proc2 appended to the shared log.
 * Through OnFire a test can act from inside a callback, to kill, re-arm, destroy or post while the
 * loop is running. Log and hook are shared by the whole process, so the fixture resets them before
 * each of its tests.
 */
#include "platform/user/virtual_clock_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/user/timer_log.h"

namespace {

using user::HWND;
using user::VirtualClockLoop;
using user_test::Firing;
using user_test::Log;
using user_test::OnFire;
using user_test::Proc1;
using user_test::Proc2;

// Each test gets a new fixture object, so its clock starts at 0 with no timers armed. The windows
// are destroyed in TearDown, while the loop they belong to still exists.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    OnFire() = nullptr;
    window_ = user::CreateWindowHandle(loop_);
    other_ = user::CreateWindowHandle(loop_);
  }
  void TearDown() override {
    // The hook's lambda usually refers to locals of the test body, which are gone by now, so it
    // must not stay installed.
    OnFire() = nullptr;
    user::DestroyWindowHandle(window_);
    user::DestroyWindowHandle(other_);
  }
  // (id, time) of every firing so far.
  std::vector<std::pair<user::UINT_PTR, user::DWORD>> IdsAndTimes() const {
    // Leaves out window, message and callback number; tests that care about those compare whole
    // Firing records.
    std::vector<std::pair<user::UINT_PTR, user::DWORD>> out;
    for (const Firing& f : Log()) out.emplace_back(f.id, f.time);
    return out;
  }

  VirtualClockLoop loop_;
  HWND window_ = nullptr;
  HWND other_ = nullptr;
};

using Fired = std::vector<std::pair<user::UINT_PTR, user::DWORD>>;

// Id 3 is armed first on purpose: if ties went by id, it would come last at 30 instead of first.
// SetTimer returns the id it was given when it succeeds.
TEST_F(TimerTest, FiresInTimeOrderWithTiesInArmingOrder) {
  ASSERT_EQ(user::SetTimer(window_, 3, 30, Proc1), 3u);
  ASSERT_EQ(user::SetTimer(window_, 1, 10, Proc1), 1u);
  ASSERT_EQ(user::SetTimer(window_, 2, 10, Proc1), 2u);
  loop_.Advance(30);
  // At 20 both 10 ms timers refire, still in arming order; at 30 id 3 was armed first.
  EXPECT_EQ(IdsAndTimes(), (Fired{{1, 10}, {2, 10}, {1, 20}, {2, 20}, {3, 30}, {1, 30}, {2, 30}}));
  EXPECT_EQ(loop_.Now(), 30u);
}

// The callback must see the clock at its own due time, not at the time Advance is heading for.
// With a 15 ms interval, Advance(40) fires at 15 and 30, and the next firing, at 45, is out of
// reach.
TEST_F(TimerTest, CallbackSeesItsFiringTimeAndTheTimerMessage) {
  user::SetTimer(window_, 7, 15, Proc1);
  std::vector<uint64_t> clockInside;
  OnFire() = [&](const Firing&) { clockInside.push_back(loop_.Now()); };
  loop_.Advance(40);  // the clock passes 15 and 30 on the way to 40
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0], (Firing{window_, user::WM_TIMER, 7, 15, 1}));
  EXPECT_EQ(Log()[1], (Firing{window_, user::WM_TIMER, 7, 30, 1}));
  EXPECT_EQ(clockInside, (std::vector<uint64_t>{15, 30}));
  EXPECT_EQ(loop_.Now(), 40u);
  EXPECT_EQ(loop_.TickCount(), 40u);
}

TEST_F(TimerTest, PeriodicUntilKilled) {
  user::SetTimer(window_, 1, 25, Proc1);
  loop_.Advance(24);
  EXPECT_TRUE(Log().empty());
  // 24 + 76 ends exactly at 100, and a timer due at the end of the span still fires.
  loop_.Advance(76);
  EXPECT_EQ(IdsAndTimes(), (Fired{{1, 25}, {1, 50}, {1, 75}, {1, 100}}));
  EXPECT_EQ(user::KillTimer(window_, 1), 1);
  loop_.Advance(1000);
  EXPECT_EQ(Log().size(), 4u);
  EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
}

// The replacement drops the old due time of 10 altogether. The new one counts from 6, giving 56
// and then 106, which is just where Advance(100) ends. The 2 at the end of each record shows that
// Proc2 ran, not Proc1.
TEST_F(TimerTest, SetTimerOnAnArmedIdReplacesIntervalAndCallback) {
  user::SetTimer(window_, 5, 10, Proc1);
  loop_.Advance(6);
  EXPECT_EQ(user::SetTimer(window_, 5, 50, Proc2), 5u);  // counts from now (6)
  EXPECT_EQ(loop_.ArmedTimerCount(), 1u);
  EXPECT_EQ(loop_.TimerInterval(window_, 5), 50u);
  EXPECT_EQ(loop_.NextDue(), 56u);
  loop_.Advance(100);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0], (Firing{window_, user::WM_TIMER, 5, 56, 2}));
  EXPECT_EQ(Log()[1], (Firing{window_, user::WM_TIMER, 5, 106, 2}));
}

// KillTimer returns 1 in the callback because a timer still counts as armed while its own callback
// runs. The loop must not re-arm it afterwards, so the second kill finds nothing and returns 0.
TEST_F(TimerTest, KillInsideOwnCallbackStopsIt) {
  user::SetTimer(window_, 1, 10, Proc1);
  std::vector<user::BOOL> killed;
  OnFire() = [&](const Firing& f) { killed.push_back(user::KillTimer(f.window, f.id)); };
  loop_.Advance(100);
  EXPECT_EQ(IdsAndTimes(), (Fired{{1, 10}}));
  EXPECT_EQ(killed, (std::vector<user::BOOL>{1}));
  EXPECT_EQ(user::KillTimer(window_, 1), 0);
}

// Each delay counts from the firing that set it: 10, then 10 + 30 = 40, 40 + 5 = 45 and 45 + 20 =
// 65. The fourth firing finds no delay left and only kills the timer, so none stays armed.
TEST_F(TimerTest, KillAndRearmInsideOwnCallbackTakesTheNewInterval) {
  // The animation's pattern: every tick kills its timer and arms the next delay.
  std::vector<user::UINT> delays{30, 5, 20};
  size_t next = 0;
  user::SetTimer(window_, 9, 10, Proc1);
  OnFire() = [&](const Firing& f) {
    user::KillTimer(f.window, f.id);
    if (next < delays.size()) user::SetTimer(f.window, f.id, delays[next++], Proc1);
  };
  loop_.Advance(1000);
  EXPECT_EQ(IdsAndTimes(), (Fired{{9, 10}, {9, 40}, {9, 45}, {9, 65}}));
  EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
}

// Timer 2 counts from the callback's time, 10, not from the end of the Advance, so it is due at 15
// and 20, both within the same call.
TEST_F(TimerTest, TimerArmedByACallbackFiresWithinTheSameAdvance) {
  user::SetTimer(window_, 1, 10, Proc1);
  OnFire() = [&](const Firing& f) {
    if (f.id == 1) {
      user::KillTimer(window_, 1);
      user::SetTimer(window_, 2, 5, Proc2);
    }
  };
  loop_.Advance(20);
  EXPECT_EQ(IdsAndTimes(), (Fired{{1, 10}, {2, 15}, {2, 20}}));
}

// The interval is reported as the 0 that was asked for, but the timer waits 1 ms between firings.
// Without that minimum it would be due again at the same instant and Advance would never get past
// it.
TEST_F(TimerTest, ZeroIntervalFiresEveryMillisecondAndAdvanceEnds) {
  user::SetTimer(window_, 1, 0, Proc1);
  EXPECT_EQ(loop_.TimerInterval(window_, 1), 0u);
  loop_.Advance(3);
  EXPECT_EQ(IdsAndTimes(), (Fired{{1, 1}, {1, 2}, {1, 3}}));
}

// A timer is identified by window and id together, so killing id 4 on one window leaves the
// other's interval and due time, 30, unchanged.
TEST_F(TimerTest, TwoWindowsWithTheSameIdAreIndependent) {
  user::SetTimer(window_, 4, 10, Proc1);
  user::SetTimer(other_, 4, 15, Proc2);
  EXPECT_EQ(loop_.ArmedTimerCount(), 2u);
  loop_.Advance(15);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0], (Firing{window_, user::WM_TIMER, 4, 10, 1}));
  EXPECT_EQ(Log()[1], (Firing{other_, user::WM_TIMER, 4, 15, 2}));
  EXPECT_EQ(user::KillTimer(window_, 4), 1);
  EXPECT_EQ(loop_.TimerInterval(other_, 4), 15u);
  loop_.Advance(15);
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[2], (Firing{other_, user::WM_TIMER, 4, 30, 2}));
}

// SetTimer reports refusal with 0, which is why 0 cannot serve as an id. KillTimer returns 0
// whenever that window has no such timer, whether it was never armed, is already killed, or
// belongs to another window.
TEST_F(TimerTest, RefusedCalls) {
  HWND gone = user::CreateWindowHandle(loop_);
  user::DestroyWindowHandle(gone);
  struct Case {
    std::string what;
    HWND window;
    user::UINT_PTR id;
  };
  for (const Case& c : std::vector<Case>{
           {"null window", nullptr, 1}, {"destroyed window", gone, 1}, {"id 0", window_, 0}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(user::SetTimer(c.window, c.id, 10, Proc1), 0u);
  }
  EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
  EXPECT_EQ(user::KillTimer(window_, 1), 0);  // never armed
  EXPECT_EQ(user::KillTimer(nullptr, 1), 0);
  EXPECT_EQ(user::KillTimer(gone, 1), 0);
  user::SetTimer(window_, 1, 10, Proc1);
  EXPECT_EQ(user::KillTimer(other_, 1), 0);  // same id, other window
  EXPECT_EQ(user::KillTimer(window_, 1), 1);
  EXPECT_EQ(user::KillTimer(window_, 1), 0);  // already killed
}

TEST_F(TimerTest, DestroyedWindowStopsFiringAndDropsItsTimers) {
  HWND doomed = user::CreateWindowHandle(loop_);
  user::SetTimer(doomed, 1, 10, Proc1);
  user::SetTimer(doomed, 2, 10, Proc1);
  user::SetTimer(window_, 1, 10, Proc2);
  loop_.Advance(10);
  EXPECT_EQ(Log().size(), 3u);
  user::DestroyWindowHandle(doomed);
  EXPECT_EQ(loop_.ArmedTimerCount(), 1u);
  Log().clear();
  // Runs from 10 to 40, so the surviving timer fires at 20, 30 and 40.
  loop_.Advance(30);
  ASSERT_EQ(Log().size(), 3u);
  for (const Firing& f : Log()) EXPECT_EQ(f.window, window_);
}

// Both timers are due at 10, and the first callback destroys their window. The loop therefore has
// to look at the armed timers again after each callback, not work through a list gathered
// beforehand.
TEST_F(TimerTest, WindowDestroyedInsideItsOwnCallback) {
  HWND doomed = user::CreateWindowHandle(loop_);
  user::SetTimer(doomed, 1, 10, Proc1);
  user::SetTimer(doomed, 2, 10, Proc1);  // due at the same time, must not fire after the destroy
  OnFire() = [&](const Firing& f) {
    if (f.window == doomed) user::DestroyWindowHandle(doomed);
  };
  loop_.Advance(50);
  EXPECT_EQ(IdsAndTimes(), (Fired{{1, 10}}));
  EXPECT_FALSE(user::IsWindow(doomed));
  EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
}

TEST_F(TimerTest, PostedTasksRunInOrderBetweenCallbacks) {
  std::vector<std::string> trace;
  loop_.Post([&] { trace.push_back("a"); });
  // A task may post another while the queue is being run. The new one goes to the back and still
  // runs in the same RunPosted call.
  loop_.Post([&] {
    trace.push_back("b");
    loop_.Post([&] { trace.push_back("b-posted"); });
  });
  EXPECT_TRUE(trace.empty());  // nothing runs before the loop is driven
  loop_.RunPosted();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "b-posted"}));
  EXPECT_EQ(loop_.Now(), 0u);

  trace.clear();
  user::SetTimer(window_, 1, 10, Proc1);
  user::SetTimer(window_, 2, 10, Proc2);
  OnFire() = [&](const Firing& f) {
    trace.push_back("timer " + std::to_string(f.id));
    // Both timers are due at 10, yet the task posted by the first runs before the second: the
    // queue is emptied between callbacks, with the clock still at 10.
    if (f.id == 1) loop_.Post([&] { trace.push_back("task at " + std::to_string(loop_.Now())); });
  };
  loop_.Advance(10);
  EXPECT_EQ(trace, (std::vector<std::string>{"timer 1", "task at 10", "timer 2"}));
}

TEST_F(TimerTest, AdvanceRunsTasksPostedBeforeIt) {
  int ran = 0;
  loop_.Post([&] { ++ran; });
  // Advancing by 0 moves no time but still runs what was posted.
  loop_.Advance(0);
  EXPECT_EQ(ran, 1);
}

TEST_F(TimerTest, RunNextTimerJumpsToTheNextDueTime) {
  EXPECT_FALSE(loop_.RunNextTimer());
  EXPECT_EQ(loop_.NextDue(), std::nullopt);
  user::SetTimer(window_, 1, 40, Proc1);
  user::SetTimer(window_, 2, 40, Proc2);
  user::SetTimer(window_, 3, 70, Proc1);
  EXPECT_EQ(loop_.NextDue(), 40u);
  ASSERT_TRUE(loop_.RunNextTimer());
  EXPECT_EQ(loop_.Now(), 40u);
  EXPECT_EQ(IdsAndTimes(), (Fired{{1, 40}, {2, 40}}));  // everything due at that time
  // After firing at 40, timers 1 and 2 are next due at 80, so timer 3 at 70 comes first and fires
  // alone.
  ASSERT_TRUE(loop_.RunNextTimer());
  EXPECT_EQ(loop_.Now(), 70u);
  EXPECT_EQ(IdsAndTimes(), (Fired{{1, 40}, {2, 40}, {3, 70}}));
}

// With no callback the firing goes to the window's message handler, and the timer id arrives as
// wParam.
TEST_F(TimerTest, TimerWithoutCallbackSendsTheTimerMessage) {
  std::vector<std::pair<user::UINT, uintptr_t>> messages;
  user::SetMessageHandler(window_, [&](user::UINT message, uintptr_t wParam, intptr_t) {
    messages.emplace_back(message, wParam);
    return intptr_t{0};
  });
  ASSERT_EQ(user::SetTimer(window_, 12, 10, nullptr), 12u);
  loop_.Advance(20);
  using M = std::vector<std::pair<user::UINT, uintptr_t>>;
  EXPECT_EQ(messages, (M{{user::WM_TIMER, 12}, {user::WM_TIMER, 12}}));
}

// Uses no fixture because the loop has to end before the window does.
TEST(TimerLoopLifetime, WindowOutlivingItsLoopRefusesTimers) {
  HWND window;
  {
    VirtualClockLoop loop;
    window = user::CreateWindowHandle(loop);
    user::SetTimer(window, 1, 10, Proc1);
    EXPECT_EQ(user::LoopOf(window), &loop);
  }
  // The handle stays valid without its loop, but LoopOf gives null and the timer calls return 0.
  // It still has to be destroyed separately.
  EXPECT_TRUE(user::IsWindow(window));
  EXPECT_EQ(user::LoopOf(window), nullptr);
  EXPECT_EQ(user::SetTimer(window, 1, 10, Proc1), 0u);
  EXPECT_EQ(user::KillTimer(window, 1), 0);
  user::DestroyWindowHandle(window);
  EXPECT_FALSE(user::IsWindow(window));
}

}  // namespace
