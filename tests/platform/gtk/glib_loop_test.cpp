// The GLib loop behind window timers. Timing is the GLib clock's business;
// these tests serve the main context and check what fired, in which order,
// with which arguments, and that nothing fires after it was removed.
#include "platform/gtk/glib_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/eventually.h"

namespace gtkhost {
namespace {

using namespace std::chrono_literals;
using testsupport::Eventually;
using testsupport::Holds;

// One timer callback as it arrived. proc says which of the two callbacks ran, the one thing that
// differs when a timer id is given a new callback.
struct Firing {
  user::HWND window;
  user::UINT message;
  user::UINT_PTR id;
  int proc;
};
// Timer callbacks are plain functions with no pointer to the test, so they report through this
// static list. It outlives each test, and SetUp empties it.
std::vector<Firing>& Log() {
  static std::vector<Firing> log;
  return log;
}
std::function<void(const Firing&)>& OnFire() {
  static std::function<void(const Firing&)> action;
  return action;
}
void Record(int proc, user::HWND w, user::UINT m, user::UINT_PTR id) {
  // Logged before the action runs, so an action that looks at Log() or Count() finds the current
  // firing included, and one that throws has still been recorded.
  Log().push_back({w, m, id, proc});
  // Works on a copy, so an action may replace OnFire() while it runs. The argument refers into the
  // log and holds as long as the action adds no entry.
  if (auto action = OnFire()) action(Log().back());
}
void Proc1(user::HWND w, user::UINT m, user::UINT_PTR id, user::DWORD) {
  Record(1, w, m, id);
}
void Proc2(user::HWND w, user::UINT m, user::UINT_PTR id, user::DWORD) {
  Record(2, w, m, id);
}

class GLibLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    OnFire() = nullptr;
    loop = std::make_unique<GLibLoop>();
    window = user::CreateWindowHandle(*loop);
  }
  void TearDown() override {
    // Actions may capture the test object, and the static holding them lives longer, so it is
    // cleared before the fixture goes.
    OnFire() = nullptr;
    user::DestroyWindowHandle(window);
    loop.reset();
  }
  // The window isn't compared. Where two windows use the same id, the tests tell them apart by
  // giving each its own callback.
  int Count(int proc, user::UINT_PTR id) const {
    int n = 0;
    for (const Firing& f : Log()) n += (f.proc == proc && f.id == id) ? 1 : 0;
    return n;
  }
  std::unique_ptr<GLibLoop> loop;
  user::HWND window = nullptr;
};

TEST_F(GLibLoopTest, TimersRepeatWithTheirWindowMessageAndIdUntilKilled) {
  ASSERT_EQ(user::SetTimer(window, 7, 2, &Proc1), 7u);
  EXPECT_EQ(loop->ArmedTimerCount(), 1u);
  OnFire() = [](const Firing& f) {
    // Kills the timer from inside its own third firing. At 2 ms it would be due several more times
    // in the 30 ms watched below.
    if (Log().size() == 3) user::KillTimer(f.window, f.id);
  };
  ASSERT_TRUE(Eventually([] { return Log().size() >= 3; }));
  EXPECT_TRUE(Holds([] { return Log().size() == 3; }, 30ms)) << "no firing after KillTimer";
  ASSERT_EQ(Log().size(), 3u) << "no firing after KillTimer";
  for (const Firing& f : Log()) {
    EXPECT_EQ(f.window, window);
    EXPECT_EQ(f.message, user::WM_TIMER);
    EXPECT_EQ(f.id, 7u);
  }
  EXPECT_EQ(loop->ArmedTimerCount(), 0u);
  EXPECT_EQ(user::KillTimer(window, 7), 0) << "already gone";
}

TEST_F(GLibLoopTest, SetTimerOnAnArmedIdReplacesItsCallback) {
  user::SetTimer(window, 1, 1, &Proc1);
  user::SetTimer(window, 1, 1, &Proc2);
  EXPECT_EQ(loop->ArmedTimerCount(), 1u);
  ASSERT_TRUE(Eventually([] { return Log().size() >= 2; }));
  // The loop isn't served between the two SetTimer calls, so the first callback never had a chance
  // to run.
  EXPECT_EQ(Count(1, 1), 0);
  EXPECT_EQ(Count(2, 1), static_cast<int>(Log().size()));
}

TEST_F(GLibLoopTest, ACallbackMayReArmOrKillItselfAndOthers) {
  user::SetTimer(window, 1, 1, &Proc1);
  user::SetTimer(window, 2, 1000000, &Proc2);  // never due during the test
  OnFire() = [this](const Firing& f) {
    // The first firing gives id 1 to Proc2 from within Proc1. The next firing of id 1 is then
    // Proc2's, which kills both timers, and the counts stay at 1, 1 and 0.
    if (f.proc == 1 && Count(1, 1) == 1) user::SetTimer(window, 1, 1, &Proc2);  // re-arm itself
    if (f.proc == 2 && f.id == 1) {
      user::KillTimer(window, 1);
      user::KillTimer(window, 2);
    }
  };
  ASSERT_TRUE(Eventually([this] { return Count(2, 1) == 1; }));
  EXPECT_TRUE(
      Holds([this] { return Count(1, 1) == 1 && Count(2, 1) == 1 && Count(2, 2) == 0; }, 20ms))
      << "nothing fires once both are killed";
  EXPECT_EQ(Count(1, 1), 1);
  EXPECT_EQ(Count(2, 1), 1);
  EXPECT_EQ(Count(2, 2), 0);
  EXPECT_EQ(loop->ArmedTimerCount(), 0u);
}

TEST_F(GLibLoopTest, ATimerWithoutCallbackSendsWmTimerToTheWindow) {
  std::vector<std::pair<user::UINT, uintptr_t>> messages;
  user::SetMessageHandler(window, [&](user::UINT m, uintptr_t w, intptr_t) {
    messages.emplace_back(m, w);
    // The handler kills the timer that is just being delivered; otherwise it would repeat like the
    // others. The timer id arrives as the first message parameter.
    user::KillTimer(window, 5);
    return 0;
  });
  user::SetTimer(window, 5, 0, nullptr);  // 0 ms waits a millisecond, like any timer
  ASSERT_TRUE(Eventually([&] { return !messages.empty(); }));
  EXPECT_TRUE(Holds([&] { return messages.size() == 1; }, 10ms)) << "killed at its first firing";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], (std::pair<user::UINT, uintptr_t>{user::WM_TIMER, 5}));
}

TEST_F(GLibLoopTest, DestroyingAWindowDropsOnlyItsTimers) {
  user::HWND other = user::CreateWindowHandle(*loop);
  user::SetTimer(window, 1, 1, &Proc1);
  // The same id on two windows makes two separate timers. Destroying one window leaves one armed,
  // not none.
  user::SetTimer(other, 1, 1, &Proc2);
  user::DestroyWindowHandle(other);
  EXPECT_EQ(loop->ArmedTimerCount(), 1u);
  ASSERT_TRUE(Eventually([] { return Log().size() >= 3; }));
  EXPECT_EQ(Count(2, 1), 0);
  EXPECT_EQ(user::SetTimer(other, 1, 1, &Proc2), 0u) << "no window any more";
}

TEST_F(GLibLoopTest, PostedTasksRunInOrderAndMayPostMore) {
  std::vector<int> order;
  loop->Post([&] {
    order.push_back(1);
    // Posted while task 1 runs, when task 2 is already waiting, so it goes behind it and the order
    // is 1, 2, 3.
    loop->Post([&] { order.push_back(3); });
  });
  loop->Post([&] { order.push_back(2); });
  loop->Post(nullptr);  // nothing to run
  // Two and not three: the empty task isn't queued, and the inner one hasn't been posted yet.
  EXPECT_EQ(loop->PendingTaskCount(), 2u);
  ASSERT_TRUE(Eventually([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(loop->PendingTaskCount(), 0u);
}

TEST_F(GLibLoopTest, WhatATimerOrATaskThrowsStopsAtTheLoopAndTheRestRuns) {
  const size_t before = GLibLoop::Faults().Count();
  // Timer 7 throws at every firing and keeps firing; timer 8 and the task
  // after the throwing one still run.
  OnFire() = [](const Firing& f) {
    if (f.id == 7) throw std::runtime_error("timer failed");
  };
  ASSERT_EQ(user::SetTimer(window, 7, 1, &Proc1), 7u);
  ASSERT_EQ(user::SetTimer(window, 8, 1, &Proc2), 8u);
  std::vector<int> order;
  loop->Post([&] {
    order.push_back(1);
    throw std::logic_error("task failed");
  });
  loop->Post([&] { order.push_back(2); });
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(Eventually([&] { return Count(1, 7) >= 3 && Count(2, 8) >= 3; }));
  ASSERT_TRUE(Eventually([&] { return order.size() == 2; }));
  const std::string reported = ::testing::internal::GetCapturedStderr();
  user::KillTimer(window, 7);
  user::KillTimer(window, 8);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // At least 3 firings of timer 7 plus 1 task make 4. It is a lower bound because the timer may
  // fire more often before the waits end.
  EXPECT_GE(GLibLoop::Faults().Count(), before + 4);  // three timer firings and the task
  // Only the process's first fault is reported (ctest runs each test alone).
  if (before == 0) {
    EXPECT_NE(reported.find("failed"), std::string::npos) << reported;
  }
}

TEST_F(GLibLoopTest, NothingRunsOnceTheLoopIsGone) {
  int ran = 0;
  user::SetTimer(window, 1, 1, &Proc1);
  loop->Post([&] { ++ran; });
  // The timer and the task are both waiting and haven't been served. The loop goes before its
  // window here, so the window handle has to cope with having none, in SetTimer and again in
  // TearDown.
  loop.reset();
  EXPECT_TRUE(Holds([&] { return ran == 0 && Log().empty(); }, 30ms));
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(user::SetTimer(window, 1, 1, &Proc1), 0u) << "the window has no loop";
}

TEST_F(GLibLoopTest, TickCountStartsAtTheLoopAndNeverGoesBack) {
  const user::DWORD first = loop->TickCount();
  // Holds because the count starts with the loop that SetUp has just made; a count since system
  // start would usually be far larger.
  EXPECT_LT(first, 1000u);
  user::DWORD last = first;
  EXPECT_TRUE(Holds(
      [&] {
        const user::DWORD now = loop->TickCount();
        const bool forward = now >= last;
        // Each reading is compared with the one just before it, so a short step back is noticed
        // even if the count later passes its starting value again.
        last = now;
        return forward;
      },
      5ms));
  EXPECT_GE(loop->TickCount(), first);
}

}  // namespace
}  // namespace gtkhost
