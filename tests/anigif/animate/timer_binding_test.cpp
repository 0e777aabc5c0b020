// The timer binding: one binding per control, re-targeted between the two tick
// methods, released by every load and by destruction; the two messages; timers
// that find no binding; a control destroyed while playing.
#include "anigif/animate/timer_binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation_fixture.h"
#include "animation_gifs.h"
#include "tests/support/ucanigif_internals.h"

namespace anigif::testing {
namespace {

using Internals = ucAniGIFInternals;

// The binding counts cover all controls, not just this one, so SetUp makes sure that no earlier
// test left anything to distort them. TearDown wants both at zero: no live binding, and no
// released object still held.
class TimerBindingTest : public AnimationTest {
 protected:
  void SetUp() override { ASSERT_EQ(animate::BindingObjectCount(), 0u); }
  void TearDown() override {
    rig.control.reset();
    EXPECT_EQ(animate::LiveBindingCount(), 0u);
    EXPECT_EQ(animate::BindingObjectCount(), 0u);
  }
};

TEST_F(TimerBindingTest, NoBindingBeforeTheFirstTimerStart) {
  EXPECT_EQ(Internals::ThunkBlock(c()), 0u);
  EXPECT_TRUE(Internals::ThunkData(c()).empty());
  EXPECT_EQ(Internals::TimerCallback(c()), 0u);
  EXPECT_EQ(animate::LiveBindingCount(), 0u);
}

TEST_F(TimerBindingTest, DeferredBuildThenFrameTimerShareOneBinding) {
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100})));
  const uintptr_t block = Internals::ThunkBlock(c());
  ASSERT_NE(block, 0u);
  EXPECT_EQ(Internals::TimerCallback(c()), animate::BindingEntry());
  // The data starts with the address of the control to call and the ordinal of the tick method. At
  // the hand-over to the frame timer only the ordinal changes; the other three values are the same
  // in the second check below.
  EXPECT_EQ(Internals::ThunkData(c()),
            (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(&c()),
                                    animate::kOrdinalDeferredBuildTick, 0, 4}));
  EXPECT_EQ(animate::LiveBindingCount(), 1u);

  loop.Advance(20);
  // The same block before and after shows that the binding was changed in place, not released and
  // made again.
  EXPECT_EQ(Internals::ThunkBlock(c()), block);
  EXPECT_EQ(Internals::ThunkData(c()), (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(&c()),
                                                               animate::kOrdinalTimerTick, 0, 4}));
  EXPECT_EQ(animate::LiveBindingCount(), 1u);
  EXPECT_EQ(animate::BindingObjectCount(), 1u);
  EXPECT_EQ(Internals::TimerWindow(c()), rig.host.ContainerWindow());
}

TEST_F(TimerBindingTest, ALoadReleasesTheBindingAndTheNextStartMakesOne) {
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100})));
  loop.Advance(20);
  ASSERT_NE(Internals::ThunkBlock(c()), 0u);

  // A one-frame GIF starts no timer, so nothing binds again after the release.
  const uint64_t generation = Internals::LoadGeneration(c());
  ASSERT_TRUE(rig.Load(SolidFramesGif({100})));
  EXPECT_GT(Internals::LoadGeneration(c()), generation);
  EXPECT_EQ(Internals::ThunkBlock(c()), 0u);
  EXPECT_TRUE(Internals::ThunkData(c()).empty());
  EXPECT_EQ(Internals::TimerCallback(c()), 0u);
  EXPECT_EQ(animate::LiveBindingCount(), 0u);
  EXPECT_EQ(animate::BindingObjectCount(), 0u);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);

  // The deferred build of the next load binds afresh, and its binding stays
  // (aimed at DeferredBuildTick) when DelayAnimation keeps the animation back.
  c().DelayAnimation(2);
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100})));
  EXPECT_NE(Internals::ThunkBlock(c()), 0u);
  EXPECT_EQ(animate::BoundOrdinal(rig.TimerId()), animate::kOrdinalDeferredBuildTick);
  loop.Advance(20);
  EXPECT_EQ(animate::LiveBindingCount(), 1u);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  // Play takes the binding left by the deferred build and aims it at the frame tick. The count of
  // 1 shows that no second object was added beside it.
  c().Action(1);
  EXPECT_EQ(animate::BoundOrdinal(rig.TimerId()), animate::kOrdinalTimerTick);
  EXPECT_EQ(animate::BindingObjectCount(), 1u);
}

TEST_F(TimerBindingTest, ReTargetingTakesEffectForAnArmedTimer) {
  c().DelayAnimation(0);
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100})));
  rig.log.Clear();
  const uintptr_t block = Internals::ThunkBlock(c());
  // The armed frame timer now reaches DeferredBuildTick, which stops the
  // animation and finds nothing left to build.
  EXPECT_EQ(Internals::MakeCallbackThunk(c(), 2, 4, 0, nullptr, true), animate::BindingEntry());
  // The timer armed by the load is not touched by this call. It still fires at 100 ms, and only
  // the method it reaches is different, because the ordinal is looked up when the tick comes.
  EXPECT_EQ(Internals::ThunkBlock(c()), block);
  loop.Advance(100);
  EXPECT_TRUE(rig.log.events.empty());
  EXPECT_EQ(c().Action(), 0);
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

TEST_F(TimerBindingTest, EnvironmentCheckHasNothingToInstall) {
  for (bool envCheck : {true, false}) {
    ASSERT_NE(Internals::MakeCallbackThunk(c(), 1, 4, 0, nullptr, envCheck), 0u);
    // The slot stays 0 whether or not the check is asked for, and binding a second time over the
    // first is allowed.
    EXPECT_EQ(Internals::ThunkData(c())[animate::kSlotEnvMode], 0u);
  }
  Internals::FreeCallbackThunk(c());
  EXPECT_EQ(Internals::ThunkBlock(c()), 0u);
  Internals::FreeCallbackThunk(c());  // a second release is harmless
}

TEST_F(TimerBindingTest, AnotherTargetIsCalledThroughThisControlsTimer) {
  ControlRig other(loop, 16, 16);
  other.control->DelayAnimation(2);
  ASSERT_TRUE(other.Load(SolidFramesGif({100, 100, 100})));
  loop.Advance(20);
  c().DelayAnimation(0);
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100})));
  rig.log.Clear();
  other.log.Clear();

  // This must come after both loads, since a load releases the control's binding and its own timer
  // start binds the control itself again. A null target means the control itself, so here the
  // other one is named.
  ASSERT_NE(Internals::MakeCallbackThunk(c(), 1, 4, 0, other.control.get(), true), 0u);
  EXPECT_EQ(Internals::ThunkData(c())[animate::kSlotTarget],
            reinterpret_cast<uintptr_t>(other.control.get()));
  loop.Advance(100);
  EXPECT_TRUE(rig.log.events.empty());
  EXPECT_EQ(other.control->CurrentFrame(), 2);
  ASSERT_EQ(other.log.events.size(), 1u);
  // The first load took 20 ms to build, and this control's 100 ms timer started then, so the tick
  // comes at 120. It advances the other control from frame 1 to 2 and leaves this one's log empty.
  EXPECT_EQ(other.log.events[0], FrameChangedEvent(1, true, 120));
  // The binding holds the address of the other control, which dies at the end of this body while
  // the fixture's control lives on until TearDown. It is therefore released first.
  Internals::FreeCallbackThunk(c());
}

// Arguments for one request that must be refused, and the text it must show. The tests bind
// successfully with ordinal 1 or 2, four parameters and thunk number 0, so a case departs from
// that in at least one value.
struct MessageCase {
  const char* name;
  int32_t ordinal;
  int32_t paramCount;
  int32_t thunkNo;
  const char* message;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.name;
}

class BindingMessageTest : public TimerBindingTest,
                           public ::testing::WithParamInterface<MessageCase> {};

TEST_P(BindingMessageTest, ShowsTheMessageAndBindsNothing) {
  const MessageCase& p = GetParam();
  // A refusal returns 0 and shows exactly one message, and nothing may be half made: no block and
  // no live binding.
  EXPECT_EQ(Internals::MakeCallbackThunk(c(), p.ordinal, p.paramCount, p.thunkNo, nullptr, true),
            0u);
  ASSERT_EQ(rig.host.Messages().size(), 1u);
  const auto& shown = rig.host.Messages()[0];
  EXPECT_EQ(shown.text, p.message);
  EXPECT_EQ(shown.flags, user::MB_ICONCRITICAL | user::MB_OK);
  EXPECT_EQ(shown.title, "Error in ucAniGIF.cb_Callback");
  EXPECT_EQ(Internals::ThunkBlock(c()), 0u);
  EXPECT_EQ(animate::LiveBindingCount(), 0u);
}

// Ordinals 0 and 3 lie just outside the two that exist. The last case has a good ordinal with 3
// parameters in place of 4 and gets the same message as an unknown method.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingMessageTest,
    ::testing::Values(MessageCase{"ThunkNoOne", 1, 4, 1, "nThunkNo doesn't exist."},
                      MessageCase{"ThunkNoNegative", 2, 4, -1, "nThunkNo doesn't exist."},
                      // The thunk number is checked before the method.
                      MessageCase{"ThunkNoAndNoMethod", 9, 4, 1, "nThunkNo doesn't exist."},
                      MessageCase{"OrdinalThree", 3, 4, 0, "Callback address not found."},
                      MessageCase{"OrdinalZero", 0, 4, 0, "Callback address not found."},
                      MessageCase{"OrdinalNegative", -1, 4, 0, "Callback address not found."},
                      MessageCase{"WrongParamCount", 1, 3, 0, "Callback address not found."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerBindingTest, AFailedBindingLeavesAnExistingOneAlone) {
  ASSERT_NE(Internals::MakeCallbackThunk(c(), 1, 4, 0, nullptr, true), 0u);
  const uintptr_t block = Internals::ThunkBlock(c());
  // The refusal has to come before anything is released or re-aimed. The old block and its ordinal
  // are both checked, as a binding changed in place would keep its block.
  EXPECT_EQ(Internals::MakeCallbackThunk(c(), 5, 4, 0, nullptr, true), 0u);
  EXPECT_EQ(Internals::ThunkBlock(c()), block);
  EXPECT_EQ(animate::BoundOrdinal(rig.TimerId()), animate::kOrdinalTimerTick);
  Internals::FreeCallbackThunk(c());
}

TEST_F(TimerBindingTest, AnUnknownTimerModeShowsTheMessageAndStaysStopped) {
  c().DelayAnimation(2);
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100})));
  loop.Advance(20);
  // Mode 3 fails with the same message as ordinal 3 in the cases above. The false result must go
  // with a stopped state and no callback, so that the control does not claim to play without a
  // timer.
  EXPECT_FALSE(Internals::SetAnimationTimer(c(), 3));
  EXPECT_EQ(c().Action(), 0);
  EXPECT_EQ(Internals::TimerCallback(c()), 0u);
  ASSERT_EQ(rig.host.Messages().size(), 1u);
  EXPECT_EQ(rig.host.Messages()[0].text, "Callback address not found.");
}

TEST_F(TimerBindingTest, NoContainerWindowLeavesTheAnimationStopped) {
  rig.host.SetHasContainerWindow(false);
  c().DelayAnimation(0);
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100})));
  EXPECT_EQ(c().Action(), 0);
  EXPECT_EQ(Internals::TimerCallback(c()), 0u);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  // The load succeeds without a window; only the timer cannot start. Asking for play later must
  // fail the same way and not leave the state at playing.
  c().Action(1);
  EXPECT_EQ(c().Action(), 0);
  EXPECT_FALSE(Internals::SetAnimationTimer(c(), 1));
}

TEST_F(TimerBindingTest, AWindowThatRefusesTimersFailsTheProbe) {
  // Destroyed only after the rig exists, so no window made since can take its address.
  user::HWND gone = user::CreateWindowHandle(loop);
  ControlRig shared(loop, 16, 16, gone);
  // The control still holds this handle, so it does have a window to ask, unlike in the test
  // before. The refusal shows only when a timer is requested, and must end in the same stopped
  // state.
  user::DestroyWindowHandle(gone);
  shared.control->DelayAnimation(0);
  ASSERT_TRUE(shared.Load(SolidFramesGif({100, 100})));
  EXPECT_EQ(shared.control->Action(), 0);
  EXPECT_EQ(Internals::TimerCallback(*shared.control), 0u);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

TEST_F(TimerBindingTest, ATimerWithoutABindingIsKilledAndReachesNobody) {
  user::HWND window = rig.host.ContainerWindow();
  const uintptr_t nobody = 0x5150;
  ASSERT_NE(user::SetTimer(window, nobody, 10, &animate::BindingTimerProc), 0u);
  loop.Advance(10);
  // A timer keeps firing until it is killed, so the procedure itself has to end one whose id has
  // no binding. The empty interval after the first firing, at 10 ms, shows that it did.
  EXPECT_FALSE(loop.TimerInterval(window, nobody));
}

TEST_F(TimerBindingTest, ADestroyedPlayingControlGetsNoTick) {
  c().DelayAnimation(0);
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100})));
  loop.Advance(150);
  // The tick at 100 ms has passed and the next is due at 200, so a timer is armed. The id is read
  // now, while there is still a control to give it.
  const uintptr_t id = rig.TimerId();
  user::HWND window = rig.host.ContainerWindow();
  ASSERT_TRUE(loop.TimerInterval(window, id));
  rig.log.Clear();

  rig.control.reset();
  EXPECT_FALSE(loop.TimerInterval(window, id));
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  EXPECT_EQ(animate::LiveBindingCount(), 0u);
  // A stale timer under the dead instance's id finds no binding.
  ASSERT_NE(user::SetTimer(window, id, 10, &animate::BindingTimerProc), 0u);
  // The stale timer fires once, after 10 ms, and is killed, so the long wait brings neither an
  // event nor a timer left over.
  loop.Advance(1000);
  EXPECT_TRUE(rig.log.events.empty());
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

TEST_F(TimerBindingTest, ADestroyedControlDuringTheDeferredBuildGetsNoTick) {
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100})));
  rig.control.reset();
  // Here the timer due at 20 ms is the deferred build's, not a frame timer, and destruction has to
  // kill it just the same.
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  loop.Advance(1000);
  EXPECT_TRUE(rig.log.events.empty());
}

}  // namespace
}  // namespace anigif::testing
