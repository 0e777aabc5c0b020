// Handlers that call back into the control from inside a tick: loading another
// GIF, clearing the control, giving Action commands, destroying it; and a
// deferred build cut short by a pause. Run under the sanitizers, these also
// show that no released frame data or binding is used afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "anigif/animate/animation_state.h"
#include "anigif/animate/timer_binding.h"
#include "animation_fixture.h"
#include "animation_gifs.h"
#include "handler_commands.h"
#include "platform/base/runtime_error.h"
#include "tests/anigif/animation_state_print.h"
#include "tests/support/ucanigif_internals.h"

namespace anigif::testing {
namespace {

using Internals = ucAniGIFInternals;

using State = animate::AnimationState;

// The control goes first and the counts are read after it, so a timer or binding that outlives its
// control fails the test that left it behind. If a handler has already emptied rig.control, the
// second reset does nothing.
class HandlerReentryTest : public AnimationTest {
 protected:
  void TearDown() override {
    rig.control.reset();
    EXPECT_EQ(loop.ArmedTimerCount(), 0u);
    EXPECT_EQ(animate::BindingObjectCount(), 0u);
  }
};

// ---- Loading and clearing from FrameChanged ----

TEST_F(HandlerReentryTest, ALoadFromFrameChangedKeepsTheNewTimer) {
  LoadImmediate(SolidFramesGif({100, 100, 100}));
  size_t objectsDuringCall = 0, liveDuringCall = 0;
  bool loaded = false;
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    if (!viaTimer || loaded) return;
    loaded = true;
    EXPECT_TRUE(rig.Load(SolidFramesGif({300, 300})));  // DelayAnimation 0: starts at once
    // Both counts must be taken inside the handler. At this point there are 2 objects, the live
    // new binding and the released old one, and once the tick has returned only 1 is left.
    liveDuringCall = animate::LiveBindingCount();
    objectsDuringCall = animate::BindingObjectCount();
  };
  loop.Advance(100);
  ASSERT_TRUE(loaded);
  // The old binding stayed alive for the call that was in progress through it.
  EXPECT_EQ(liveDuringCall, 1u);
  EXPECT_EQ(objectsDuringCall, 2u);
  EXPECT_EQ(animate::BindingObjectCount(), 1u);

  // The tick did not re-arm the new load's timer with the old frame's delay.
  EXPECT_EQ(c().FrameCount(), 2);
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 300u);
  EXPECT_EQ(rig.log.LoopsEndedCount(), 0);

  loop.Advance(600);
  // The index in a timer event is the frame whose time has just run out. The new GIF starts at 100
  // ms, so its two 300 ms frames end at 400 and 700.
  EXPECT_EQ(rig.log.events,
            (std::vector<Event>{FrameChangedEvent(1, true, 100), FrameChangedEvent(1, true, 400),
                                FrameChangedEvent(2, true, 700)}));
}

TEST_F(HandlerReentryTest, ADeferredLoadFromFrameChangedBuildsAndPlays) {
  LoadImmediate(SolidFramesGif({100, 100, 100}));
  bool loaded = false;
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    if (!viaTimer || loaded) return;
    loaded = true;
    c().DelayAnimation(1);
    EXPECT_TRUE(rig.Load(SolidFramesGif({300, 300, 300, 300})));
  };
  loop.Advance(100);
  EXPECT_EQ(rig.ArmedInterval(), 20u);
  EXPECT_EQ(animate::BoundOrdinal(rig.TimerId()), animate::kOrdinalDeferredBuildTick);
  EXPECT_EQ(c().BuiltFrames(), 1);
  loop.Advance(20);
  EXPECT_EQ(c().BuiltFrames(), 4);
  EXPECT_EQ(rig.ArmedInterval(), 300u);
  loop.Advance(300);
  // The load comes at 100, the deferred build at 120, and frame 1 lasts 300 ms: 100 + 20 + 300 =
  // 420.
  EXPECT_EQ(rig.log.events.back(), FrameChangedEvent(1, true, 420));
}

TEST_F(HandlerReentryTest, ClearingFromFrameChangedStopsEverything) {
  LoadImmediate(SolidFramesGif({100, 100, 100}, 1));
  // A load that fails empties the control, which is how these tests clear it from inside an event.
  rig.log.onFrameChanged = [&](int32_t, bool) { EXPECT_FALSE(rig.Load(BrokenGif())); };
  loop.Advance(100);
  EXPECT_EQ(c().CurrentFrame(), 0);
  EXPECT_EQ(c().FrameCount(), 0);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  EXPECT_EQ(animate::LiveBindingCount(), 0u);
  EXPECT_EQ(animate::BindingObjectCount(), 0u);
  loop.Advance(1000);
  EXPECT_EQ(rig.log.events, (std::vector<Event>{FrameChangedEvent(1, true, 100)}));
}

// The tick at 200 ms is the one that would end the single loop. Its handler empties the control,
// so the tick must notice that its GIF is gone and raise nothing more.
TEST_F(HandlerReentryTest, ClearingOnTheLastTickRaisesNoLoopsEnded) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  rig.log.onFrameChanged = [&](int32_t index, bool) {
    if (index == 2) {
      EXPECT_FALSE(rig.Load(BrokenGif()));
    }
  };
  loop.Advance(1000);
  EXPECT_EQ(rig.log.events,
            (std::vector<Event>{FrameChangedEvent(1, true, 100), FrameChangedEvent(2, true, 200)}));
  EXPECT_EQ(c().CurrentFrame(), 0);
}

TEST_F(HandlerReentryTest, ALoadOnTheLastTickRaisesNoLoopsEndedForTheOldGif) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  rig.log.onFrameChanged = [&](int32_t index, bool viaTimer) {
    // The frame count tells the two GIFs apart. Without it, frame 2 of the new three-frame GIF
    // would load yet another one.
    if (viaTimer && index == 2 && c().FrameCount() == 2) {
      EXPECT_TRUE(rig.Load(SolidFramesGif({50, 50, 50}, 1)));
    }
  };
  loop.Advance(200);
  EXPECT_EQ(rig.log.LoopsEndedCount(), 0);
  EXPECT_EQ(c().FrameCount(), 3);
  EXPECT_EQ(rig.ArmedInterval(), 50u);
  loop.Advance(1000);
  // The new GIF starts at 200 ms and its 50 ms frames end at 250, 300 and 350, where its own loop
  // ends.
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 1, 2, 3}));
  EXPECT_EQ(rig.log.events.back(), LoopsEndedEvent(350));
}

// ---- Commands from FrameChanged during a tick ----

class CommandInHandlerTest : public HandlerReentryTest,
                             public ::testing::WithParamInterface<CommandCase> {};

// Each case gives one command inside the tick and expects what that command alone leaves. The tick
// must not overwrite it once the handler returns, for example by arming the timer again after a
// pause.
TEST_P(CommandInHandlerTest, TheHandlersCommandStands) {
  const CommandCase& p = GetParam();
  LoadImmediate(SolidFramesGif({100, 200, 300}));
  bool given = false;
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    if (!viaTimer || given) return;
    given = true;
    c().Action(p.command);
  };
  loop.Advance(100);  // frame 1 -> 2
  ASSERT_TRUE(given);
  EXPECT_EQ(c().AnimationState(), p.state);
  EXPECT_EQ(c().CurrentFrame(), p.frame);
  EXPECT_EQ(rig.ArmedInterval(), p.interval);
  EXPECT_LE(loop.ArmedTimerCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandInHandlerTest, ::testing::ValuesIn(HandlerCommandCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerReentryTest, APauseInFrameChangedHoldsTheFrame) {
  LoadImmediate(SolidFramesGif({100, 100, 100}));
  rig.log.onFrameChanged = [&](int32_t index, bool viaTimer) {
    // The pause comes in the tick at 200 ms. That tick still moves on to frame 3 but leaves no
    // timer, so the rest of the 5000 ms passes without an event.
    if (viaTimer && index == 2) c().Action(2);
  };
  loop.Advance(5000);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(c().CurrentFrame(), 3);
  c().Action(1);
  loop.Advance(100);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(HandlerReentryTest, ARestartOnTheLastTickPlaysOnWithoutLoopsEnded) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  int restarts = 0;
  rig.log.onFrameChanged = [&](int32_t index, bool viaTimer) {
    // The counter is touched only by timer events of frame 2, because && stops early. The tick at
    // 200 ms restarts, and the one at 400 lets the loop end.
    if (viaTimer && index == 2 && restarts++ == 0) c().Action(4);
  };
  loop.Advance(1000);
  // The restart raises its own event for frame 1 at 200 ms, from within the event for frame 2, and
  // grants the single loop anew. LoopsEnded therefore comes once, at 400.
  EXPECT_EQ(rig.log.events,
            (std::vector<Event>{FrameChangedEvent(1, true, 100), FrameChangedEvent(2, true, 200),
                                FrameChangedEvent(1, false, 200), FrameChangedEvent(1, true, 300),
                                FrameChangedEvent(2, true, 400), LoopsEndedEvent(400)}));
  EXPECT_EQ(c().AnimationState(), State::Stopped);
}

// Unlike a restart, a stop does not take back the finished pass. It returns to frame 1 with an
// event of its own, and LoopsEnded still follows within the same tick.
TEST_F(HandlerReentryTest, AStopOnTheLastTickStillEndsTheLoops) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  rig.log.onFrameChanged = [&](int32_t index, bool viaTimer) {
    if (viaTimer && index == 2) c().Action(0);
  };
  loop.Advance(1000);
  EXPECT_EQ(rig.log.events,
            (std::vector<Event>{FrameChangedEvent(1, true, 100), FrameChangedEvent(2, true, 200),
                                FrameChangedEvent(1, false, 200), LoopsEndedEvent(200)}));
}

// ---- LoopsEnded handlers ----

TEST_F(HandlerReentryTest, ALoadFromLoopsEndedPlaysTheNewGif) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  rig.log.onLoopsEnded = [&] {
    rig.log.onLoopsEnded = nullptr;
    EXPECT_TRUE(rig.Load(SolidFramesGif({70, 70, 70})));
  };
  loop.Advance(200);
  EXPECT_EQ(c().FrameCount(), 3);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 70u);
  loop.Advance(70);
  EXPECT_EQ(rig.log.events.back(), FrameChangedEvent(1, true, 270));
}

TEST_F(HandlerReentryTest, ARestartFromLoopsEndedPlaysTheLoopsAgain) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  int ends = 0;
  rig.log.onLoopsEnded = [&] {
    // The first two ends restart and the third does not, giving three passes of 200 ms. The 10000
    // ms leave room for a fourth, which must not come.
    if (++ends < 3) c().Action(4);
  };
  loop.Advance(10000);
  EXPECT_EQ(ends, 3);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(c().AnimationState(), State::Stopped);
}

// ---- A handler that throws ----

TEST_F(HandlerReentryTest, WhatAHandlerThrowsInATickStopsAtTheTimerAndTheLoopGoesOn) {
  LoadImmediate(SolidFramesGif({100, 100, 100}));
  int thrown = 0;
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    // The handler throws twice, once a standard exception and once the numbered run-time error, as
    // both must stop at the timer. Events of the restarts below are let through: they are raised
    // in a direct call to Action, not in a tick.
    if (!viaTimer || thrown >= 2) return;
    ++thrown;
    if (thrown == 1) throw std::runtime_error("handler failed");
    throw vb::RuntimeError(vb::kErrOverflow, "handler", "Overflow");
  };
  const size_t before = animate::TimerFaults().Count();
  ::testing::internal::CaptureStderr();
  loop.Advance(100);
  EXPECT_EQ(animate::TimerFaults().Count(), before + 1);
  // The tick went on as if the handler had returned: the next frame is armed.
  EXPECT_EQ(rig.ArmedInterval(), 100u);
  c().Action(4);
  loop.Advance(100);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(thrown, 2);
  EXPECT_EQ(animate::TimerFaults().Count(), before + 2);
  c().Action(4);
  loop.Advance(300);
  // Each restart goes back to frame 1, so both throwing ticks and the first one after them report
  // 1. Frames 2 and 3 then follow.
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 1, 1, 2, 3}));
  EXPECT_EQ(c().AnimationState(), State::Playing);
}

// ---- Destroying the control from a handler ----

TEST_F(HandlerReentryTest, DestroyedInFrameChangedDuringATick) {
  LoadImmediate(SolidFramesGif({100, 100, 100}));
  // The control dies while its own tick is on the stack, so the tick may not touch it afterwards.
  // The log belongs to the rig and can still be read.
  rig.log.onFrameChanged = [&](int32_t, bool) { rig.control.reset(); };
  loop.Advance(1000);
  EXPECT_EQ(rig.log.events, (std::vector<Event>{FrameChangedEvent(1, true, 100)}));
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  EXPECT_EQ(animate::BindingObjectCount(), 0u);
}

TEST_F(HandlerReentryTest, DestroyedInLoopsEnded) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  rig.log.onLoopsEnded = [&] { rig.control.reset(); };
  loop.Advance(1000);
  EXPECT_EQ(rig.log.LoopsEndedCount(), 1);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

TEST_F(HandlerReentryTest, DestroyedInTheFrameChangedOfARestart) {
  LoadImmediate(SolidFramesGif({100, 100}));
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    // This event is raised by Action 4 itself, so the control dies inside a call to its own
    // method, with no tick involved. Afterwards only the rig's pointer and the loop can be asked.
    if (!viaTimer) rig.control.reset();
  };
  c().Action(4);
  EXPECT_FALSE(rig.control);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

TEST_F(HandlerReentryTest, ARestartWhoseHandlerStepsStaysOnTheStep) {
  LoadImmediate(SolidFramesGif({100, 100, 100}));
  bool stepped = false;
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    // A step raises FrameChanged with viaTimer false as well. Without the flag the handler would
    // step again from inside its own step, without end.
    if (viaTimer || stepped) return;
    stepped = true;
    c().Action(3);
  };
  loop.Advance(50);
  c().Action(4);
  EXPECT_EQ(c().AnimationState(), State::Paused);
  EXPECT_EQ(c().CurrentFrame(), 2);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  loop.Advance(1000);
  // Both events fall at 50 ms, before any tick is due: frame 1 from the restart, then frame 2 from
  // the step inside it. Had the restart armed the timer afterwards, timer events would follow
  // here.
  EXPECT_EQ(rig.log.events,
            (std::vector<Event>{FrameChangedEvent(1, false, 50), FrameChangedEvent(2, false, 50)}));
}

struct RestartCase {
  const char* name;
  int32_t command;  // given in the handler of the restart's own FrameChanged
  State state;
  int32_t frame;
  std::optional<uint32_t> interval;  // of the timer afterwards
  int ticksAfter;                    // timer FrameChanged events in the next 1000 ms
};

void PrintTo(const RestartCase& c, std::ostream* os) {
  *os << c.name;
}

class RestartWithCommandTest : public HandlerReentryTest,
                               public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartWithCommandTest, TheHandlersCommandStands) {
  const RestartCase& p = GetParam();
  LoadImmediate(SolidFramesGif({100, 200, 300}));
  loop.Advance(100);  // on frame 2, playing
  bool given = false;
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    if (viaTimer || given) return;
    given = true;
    c().Action(p.command);
  };
  c().Action(4);
  ASSERT_TRUE(given);
  EXPECT_EQ(c().AnimationState(), p.state);
  EXPECT_EQ(c().CurrentFrame(), p.frame);
  EXPECT_EQ(rig.ArmedInterval(), p.interval);
  EXPECT_LE(loop.ArmedTimerCount(), 1u);
  rig.log.Clear();
  loop.Advance(1000);
  // Where play goes on, ticks fall 100, 300, 600, 700 and 900 ms after the restart. The next would
  // be at 1200, so 1000 ms hold 5.
  EXPECT_EQ(rig.log.TimerFrames().size(), static_cast<size_t>(p.ticksAfter));
}

// The restart raises its event before play begins, so a pause given there finds a stopped
// animation and it stays stopped. A step ends paused on frame 2, and the restart must not play on
// from it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestartWithCommandTest,
    ::testing::Values(RestartCase{"Stop", 0, State::Stopped, 1, std::nullopt, 0},
                      RestartCase{"PauseWhileStopped", 2, State::Stopped, 1, std::nullopt, 0},
                      RestartCase{"Step", 3, State::Paused, 2, std::nullopt, 0},
                      RestartCase{"Play", 1, State::Playing, 1, 100u, 5},
                      RestartCase{"Restart", 4, State::Playing, 1, 100u, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerReentryTest, ARestartWhoseHandlerLoadsLeavesTheNewGifToItsOwnCourse) {
  LoadImmediate(SolidFramesGif({100, 100}));
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    if (viaTimer || c().FrameCount() != 2) return;
    c().DelayAnimation(2);  // the new GIF waits for the host
    EXPECT_TRUE(rig.Load(SolidFramesGif({50, 50, 50})));
  };
  c().Action(4);
  // These 20 ms finish the deferred build of the new GIF. The outer restart was meant for the old
  // one and must not start it.
  loop.Advance(20);
  EXPECT_EQ(c().FrameCount(), 3);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

// ---- A deferred build cut short by a pause ----

class CutShortBuildTest : public HandlerReentryTest {
 protected:
  // Leaves a control with three frames of which only the first is built. The pause at 10 ms takes
  // away the timer due at 20, and another 1000 ms bring no build. The clock then stands at 1010,
  // the time the steps below report. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100}, 0, 8)));
    loop.Advance(10);
    c().Action(2);  // within the 20 ms of the deferred build
    ASSERT_EQ(c().AnimationState(), State::Paused);
    loop.Advance(1000);
    ASSERT_EQ(c().BuiltFrames(), 1);
    ASSERT_EQ(loop.ArmedTimerCount(), 0u);
    rig.log.Clear();
  }
  uint32_t Shown() {
    rig.host.Paint();
    return rig.host.PixelAt(3, 3);
  }
};

TEST_F(CutShortBuildTest, FramesTwoAndUpStayUnbuilt) {
  EXPECT_EQ(c().FrameCount(), 3);
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(Shown(), FrameColor(1));
}

TEST_F(CutShortBuildTest, StepStaysWithinTheBuiltFrames) {
  for (int i = 0; i < 4; ++i) {
    // Steps wrap round the built frames, not round the 3 frames of the GIF. With one built, frame
    // 1 follows frame 1, and each step still raises its event.
    c().Action(3);
    EXPECT_EQ(c().CurrentFrame(), 1);
    EXPECT_EQ(c().AnimationState(), State::Paused);
    EXPECT_EQ(Shown(), FrameColor(1));
  }
  EXPECT_EQ(rig.log.events.size(), 4u);
  for (const Event& e : rig.log.events) EXPECT_EQ(e, FrameChangedEvent(1, false, 1010));
}

TEST_F(CutShortBuildTest, PlayAndShowCycleTheBuiltFrames) {
  rig.host.Show();
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 100u);
  loop.Advance(300);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(Shown(), FrameColor(1));
  // Stopping and playing again does not take up the missing build, so frame 1 still follows
  // itself.
  c().Action(0);
  c().Action(1);
  loop.Advance(100);
  EXPECT_EQ(c().CurrentFrame(), 1);
}

// Neither the pause nor the unfinished build carries over. The new load builds at 20 ms and
// starts, and 100 ms later it reaches frame 2.
TEST_F(CutShortBuildTest, TheNextLoadBuildsEverything) {
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100}, 0, 8)));
  loop.Advance(20);
  EXPECT_EQ(c().BuiltFrames(), 3);
  loop.Advance(100);
  EXPECT_EQ(c().CurrentFrame(), 2);
  EXPECT_EQ(Shown(), FrameColor(2));
}

}  // namespace
}  // namespace anigif::testing
