// The animation controller on the virtual clock: frame delays, loop counting,
// the Action commands, show and hide, the deferred build and two controls on
// one window.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "anigif/animate/animation_state.h"
#include "anigif/animate/timer_binding.h"
#include "animation_fixture.h"
#include "animation_gifs.h"
#include "tests/anigif/animation_state_print.h"
#include "tests/support/ucanigif_internals.h"

namespace anigif::testing {
namespace {

using Internals = ucAniGIFInternals;

using State = animate::AnimationState;

// Googletest builds a new fixture for each test, so each one starts with its own control and a
// clock of its own, and the times in the expected events count from the start of that test.
class ControllerTest : public AnimationTest {};

// ---- The frame delay rule, as the timer sees it ----

struct DelayCase {
  const char* name;
  std::vector<int> delays;  // of the stream's frames, milliseconds
  // A floor for the frames' own delays; it has no effect on a stepped delay.
  int32_t minFrameDelay;
  // When not 0, replaces the delay of every frame, even with a value below the minimum: 30 stays
  // 30 under a minimum of 50.
  int32_t steppedDelay;
  std::vector<uint64_t> shown;  // how long frames 1, 2, 3 stay on screen
};

// Googletest finds this overload by argument type and prints the case's name in place of its raw
// bytes.
void PrintTo(const DelayCase& c, std::ostream* os) {
  *os << c.name;
}

class FrameDelayTest : public ControllerTest, public ::testing::WithParamInterface<DelayCase> {};

// A timer-driven FrameChanged carries the number of the frame whose delay has just run out, not of
// the one that follows. With delays 100, 0, 500 and a minimum of 50 the frames stay for 100, 50
// and 500 ms, so events 1, 2 and 3 come at 100, 150 and 650.
TEST_P(FrameDelayTest, EachFrameStaysForItsDelay) {
  const DelayCase& p = GetParam();
  c().MinFrameDelay(p.minFrameDelay);
  c().SteppedDelay(p.steppedDelay);
  LoadImmediate(SolidFramesGif(p.delays));
  // The load itself arms the timer, already with the delay of frame 1.
  ASSERT_EQ(rig.ArmedInterval(), p.shown[0]);

  loop.Advance(p.shown[0] + p.shown[1] + p.shown[2]);
  const uint64_t t1 = p.shown[0], t2 = t1 + p.shown[1], t3 = t2 + p.shown[2];
  EXPECT_EQ(rig.log.TimerFrameTimes(), (std::vector<uint64_t>{t1, t2, t3}));
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 3}));
  for (int32_t i = 1; i <= 3; ++i) {
    // FrameDelay counts frames from 1, the vector from 0.
    EXPECT_EQ(static_cast<uint64_t>(Internals::FrameDelay(c(), i)), p.shown[i - 1]) << i;
  }
}

// The lambda makes each case's name part of the test name, so names must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameDelayTest,
    ::testing::Values(DelayCase{"OwnDelaysRaisedToMinimum", {100, 0, 500}, 50, 0, {100, 50, 500}},
                      DelayCase{"SteppedDelayBelowMinimum", {100, 0, 500}, 50, 30, {30, 30, 30}},
                      DelayCase{"LowerMinimum", {100, 0, 500}, 10, 0, {100, 10, 500}},
                      DelayCase{
                          "MinimumAboveEveryDelay", {20, 40, 60}, 1000, 0, {1000, 1000, 1000}},
                      DelayCase{"SteppedAboveOwn", {20, 40, 60}, 50, 700, {700, 700, 700}}),
    [](const auto& info) { return std::string(info.param.name); });

// The load builds only frame 1 and leaves the others to a 20 ms timer. That tick builds them and
// then arms the frame timer, so the delay of frame 1 counts from 20 and its event comes at 120.
TEST_F(ControllerTest, DeferredBuildStartsTheFrameTimerAfterTwentyMilliseconds) {
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100})));
  EXPECT_EQ(c().AnimationState(), State::Playing);  // the deferred-build timer counts as playing
  EXPECT_EQ(c().BuiltFrames(), 1);
  EXPECT_EQ(rig.ArmedInterval(), 20u);
  // Both timers run under the same id; the bound ordinal tells which tick the id currently leads
  // to.
  EXPECT_EQ(animate::BoundOrdinal(rig.TimerId()), animate::kOrdinalDeferredBuildTick);

  loop.Advance(20);
  EXPECT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(rig.ArmedInterval(), 100u);
  EXPECT_EQ(animate::BoundOrdinal(rig.TimerId()), animate::kOrdinalTimerTick);
  // When play follows the build directly, the build raises no event of its own; the held case
  // below does raise one.
  EXPECT_TRUE(rig.log.events.empty());

  loop.Advance(100);
  EXPECT_EQ(rig.log.events, (std::vector<Event>{FrameChangedEvent(1, true, 120)}));
}

// The build still happens at 20 ms, but no frame timer follows it. The control reports frame 1
// with viaTimer false and stays stopped until a play command, which then gives frame 1 its full
// 100 ms.
TEST_F(ControllerTest, DelayAnimationTwoBuildsButWaitsForTheHost) {
  c().DelayAnimation(2);
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100})));
  loop.Advance(20);
  EXPECT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_FALSE(rig.ArmedInterval());
  EXPECT_EQ(rig.log.events, (std::vector<Event>{FrameChangedEvent(1, false, 20)}));

  c().Action(1);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 100u);
}

// ---- Loops ----

TEST_F(ControllerTest, TwoLoopsOnThreeFramesThenLoopsEnded) {
  // Two passes of 300 ms end at 600. The advance goes far past that to show that nothing runs on.
  LoadImmediate(SolidFramesGif({100, 100, 100}, 2));
  EXPECT_EQ(c().Loops(), 2);
  EXPECT_EQ(c().LoopsRemaining(), 2);

  loop.Advance(10000);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
  // Six frame changes and one LoopsEnded.
  ASSERT_EQ(rig.log.events.size(), 7u);
  EXPECT_EQ(rig.log.events.back(), LoopsEndedEvent(600));
  // LoopsEnded follows the last FrameChanged.
  EXPECT_EQ(rig.log.events[5], FrameChangedEvent(3, true, 600));
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  // The last wrap has already gone back to frame 1 when the animation stops.
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(c().LoopsRemaining(), 0);
  EXPECT_FALSE(rig.ArmedInterval());
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

TEST_F(ControllerTest, LoopsSetAfterTheLoadCountFromTheRestart) {
  c().DelayAnimation(2);
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100})));
  loop.Advance(20);
  // The animation is still held here, so the restart takes its count from the new Loops value: one
  // pass of three frames, then LoopsEnded.
  c().Loops(1);
  c().Action(4);
  rig.log.Clear();
  loop.Advance(10000);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(rig.log.LoopsEndedCount(), 1);
}

struct LoadCounterCase {
  const char* name;
  // 0 plays from the load on, 1 after the deferred build; the held values wait for a play command.
  int32_t delayAnimation;
  bool afterAnotherGif;  // a GIF whose count of 4 was left in the counter before
};

void PrintTo(const LoadCounterCase& c, std::ostream* os) {
  *os << c.name;
}

class LoadSetsTheCounterTest : public ControllerTest,
                               public ::testing::WithParamInterface<LoadCounterCase> {};

// A load must replace whatever the counter held, in each DelayAnimation mode. In the cases with an
// earlier GIF a leftover 4 has to become 2; otherwise the animation would run four passes, not
// two.
TEST_P(LoadSetsTheCounterTest, FromTheNewStreamsLoopCount) {
  const LoadCounterCase& p = GetParam();
  if (p.afterAnotherGif) {
    LoadImmediate(SolidFramesGif({100, 100}, 4));
    ASSERT_EQ(c().LoopsRemaining(), 4);
  }
  // Set only after the first load, because LoadImmediate uses DelayAnimation 0 whatever the case
  // says.
  c().DelayAnimation(p.delayAnimation);
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100}, 2)));
  // Right after the load, before any deferred build or play command.
  EXPECT_EQ(c().LoopsRemaining(), 2);
  // Long enough for the deferred build but too short for any 100 ms frame to end, so the Clear
  // below drops no timer event.
  loop.Advance(20);
  c().Action(1);  // starts a held animation; changes nothing in a running one
  rig.log.Clear();
  loop.Advance(10000);
  EXPECT_EQ(rig.log.TimerFrames().size(), 6u);  // two passes over three frames
  EXPECT_EQ(rig.log.LoopsEndedCount(), 1);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(c().LoopsRemaining(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadSetsTheCounterTest,
                         ::testing::Values(LoadCounterCase{"Immediate", 0, false},
                                           LoadCounterCase{"Deferred", 1, false},
                                           LoadCounterCase{"Held2", 2, false},
                                           LoadCounterCase{"Held3", 3, false},
                                           LoadCounterCase{"ImmediateAfterAnother", 0, true},
                                           LoadCounterCase{"DeferredAfterAnother", 1, true},
                                           LoadCounterCase{"Held2AfterAnother", 2, true},
                                           LoadCounterCase{"Held3AfterAnother", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Setting Loops to 0 while a counted animation plays makes it endless: the
// wrap counts only while Loops is not 0.
TEST_F(ControllerTest, LoopsSetToZeroDuringACountedAnimationStopsTheCounting) {
  LoadImmediate(SolidFramesGif({100, 100}, 2));
  loop.Advance(200);  // one pass
  ASSERT_EQ(c().LoopsRemaining(), 1);
  c().Loops(0);
  loop.Advance(200 * 20);
  EXPECT_EQ(rig.log.TimerFrames().size(), 2u + 40u);  // one pass, then twenty more
  EXPECT_EQ(rig.log.LoopsEndedCount(), 0);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  // The counter itself stays where the first pass left it; the property reports the largest
  // int32_t because Loops is 0.
  EXPECT_EQ(Internals::LoopsCounter(c()), 1);
  EXPECT_EQ(c().LoopsRemaining(), std::numeric_limits<int32_t>::max());
}

TEST_F(ControllerTest, ZeroLoopsPlaysForever) {
  LoadImmediate(SolidFramesGif({100, 100, 100}, 0));
  EXPECT_EQ(c().LoopsRemaining(), std::numeric_limits<int32_t>::max());
  // Fifty passes of three frames, hence 150 events.
  loop.Advance(100 * 3 * 50);
  EXPECT_EQ(rig.log.TimerFrames().size(), 150u);
  EXPECT_EQ(rig.log.LoopsEndedCount(), 0);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(c().LoopsRemaining(), std::numeric_limits<int32_t>::max());
}

// 40000 does not fit a signed 16-bit integer, where it would turn into -25536, so this fails if
// the count is narrowed on its way from the stream. Each 200 ms pass takes one off: 39999 after
// the first, 39989 after ten more.
TEST_F(ControllerTest, LargeStreamLoopCountCountsDown) {
  LoadImmediate(SolidFramesGif({100, 100}, 40000));
  EXPECT_EQ(c().LoopsRemaining(), 40000);
  loop.Advance(200);
  EXPECT_EQ(c().LoopsRemaining(), 39999);
  loop.Advance(200 * 10);
  EXPECT_EQ(c().LoopsRemaining(), 39989);
}

TEST_F(ControllerTest, PlayAfterTheLoopsEndedPlaysOnWithANegativeCounter) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  loop.Advance(1000);
  ASSERT_EQ(rig.log.LoopsEndedCount(), 1);
  // Play does not refill the counter, which stands at 0 after the single pass. Three more wraps
  // take it to -1, -2 and -3, and since it does not arrive at 0 again, LoopsEnded is not raised a
  // second time.
  c().Action(1);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  loop.Advance(200 * 3);
  EXPECT_EQ(c().LoopsRemaining(), -3);
  EXPECT_EQ(rig.log.LoopsEndedCount(), 1);
  EXPECT_EQ(c().AnimationState(), State::Playing);
}

// ---- Commands ----

TEST_F(ControllerTest, TheActionPropertyReadsTheStateAsZeroOneOrTwo) {
  LoadImmediate(SolidFramesGif({100, 100, 100}));
  // The order matters, as each command starts from the state the one before it left. Step turns a
  // stopped animation into a paused one, and the property then reads 2, not the 3 that was given;
  // after a restart it reads 1, not 4.
  const struct {
    int32_t command;
    State state;
    int32_t property;
  } steps[] = {{2, State::Paused, 2},
               {1, State::Playing, 1},
               {0, State::Stopped, 0},
               {3, State::Paused, 2},
               {4, State::Playing, 1}};
  for (const auto& step : steps) {
    c().Action(step.command);
    EXPECT_EQ(c().AnimationState(), step.state) << step.command;
    EXPECT_EQ(c().Action(), step.property) << step.command;
  }
}

TEST_F(ControllerTest, StopRewindsResetsTheCounterAndRaisesFrameChanged) {
  LoadImmediate(SolidFramesGif({100, 100, 100}, 3));
  // The wrap at 300 took the counter from 3 to 2; frame 2 has been up since 400.
  loop.Advance(450);  // frame 2 of pass 2
  ASSERT_EQ(c().CurrentFrame(), 2);
  ASSERT_EQ(c().LoopsRemaining(), 2);
  rig.log.Clear();
  const int paints = rig.host.PaintCount();

  c().Action(0);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(c().LoopsRemaining(), 3);
  EXPECT_FALSE(rig.ArmedInterval());
  EXPECT_EQ(rig.host.PaintCount(), paints + 1);
  // An event raised by a command names the frame now shown, unlike a timer event, which names the
  // frame just left.
  EXPECT_EQ(rig.log.events, (std::vector<Event>{FrameChangedEvent(1, false, 450)}));
  loop.Advance(1000);
  EXPECT_EQ(rig.log.events.size(), 1u);
}

TEST_F(ControllerTest, PlayResumesWhereTheAnimationStands) {
  LoadImmediate(SolidFramesGif({100, 200, 300}, 5));
  loop.Advance(150);  // frame 2 shown since 100
  c().Action(2);
  EXPECT_EQ(c().AnimationState(), State::Paused);
  EXPECT_FALSE(rig.ArmedInterval());
  loop.Advance(1000);
  EXPECT_EQ(c().CurrentFrame(), 2);

  c().Action(1);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 200u);  // the full delay of frame 2
  EXPECT_EQ(c().LoopsRemaining(), 5);
  // Play while playing changes nothing.
  loop.Advance(50);
  // The timer must keep running from 1150. If this call at 1200 armed it anew, frame 2 would end
  // at 1400 and not at 1350.
  c().Action(1);
  loop.Advance(150);
  EXPECT_EQ(rig.log.events.back(), FrameChangedEvent(2, true, 1350));
}

TEST_F(ControllerTest, PauseWhileStoppedStaysStopped) {
  LoadImmediate(SolidFramesGif({100, 100, 100}));
  c().Action(0);
  rig.log.Clear();
  // A pause must not turn a stop into Paused, because showing the control resumes whatever is
  // paused.
  c().Action(2);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_TRUE(rig.log.events.empty());
}

TEST_F(ControllerTest, PlayOnAOneFrameGifArmsNothing) {
  ASSERT_TRUE(rig.Load(SolidFramesGif({100})));
  // With nothing left to build, the load reports its only frame at once and arms no deferred-build
  // timer.
  EXPECT_EQ(rig.log.events, (std::vector<Event>{FrameChangedEvent(1, false, 0)}));
  c().Action(1);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  EXPECT_EQ(animate::LiveBindingCount(), 0u);
  c().Action(4);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

TEST_F(ControllerTest, StepPastTheEndShowsFrameOneWithoutCountingALoop) {
  // The first two steps go from frame 1 to 3 and leave the animation paused. The third wraps to 1,
  // but only a wrap driven by the timer takes one off the counter, so it stays at 4. The clock
  // never moves, hence the time 0.
  LoadImmediate(SolidFramesGif({100, 100, 100}, 4));
  c().Action(3);
  c().Action(3);
  EXPECT_EQ(c().CurrentFrame(), 3);
  EXPECT_EQ(c().AnimationState(), State::Paused);
  rig.log.Clear();

  c().Action(3);
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(c().AnimationState(), State::Paused);
  EXPECT_EQ(c().LoopsRemaining(), 4);
  EXPECT_EQ(rig.log.events, (std::vector<Event>{FrameChangedEvent(1, false, 0)}));
  EXPECT_FALSE(rig.ArmedInterval());
}

TEST_F(ControllerTest, RestartRewindsAndPlaysWithTheFullCount) {
  LoadImmediate(SolidFramesGif({100, 300, 100}, 2));
  // Frame 2 runs from 100 to 400, so the restart comes in the middle of it. Frame 1 then gets its
  // full 100 ms, and both passes are played again from the start.
  loop.Advance(350);
  rig.log.Clear();
  c().Action(4);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(c().LoopsRemaining(), 2);
  EXPECT_EQ(rig.ArmedInterval(), 100u);
  EXPECT_EQ(rig.log.events, (std::vector<Event>{FrameChangedEvent(1, false, 350)}));
  loop.Advance(10000);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
}

TEST_F(ControllerTest, OutOfRangeCommandsDoNothing) {
  LoadImmediate(SolidFramesGif({100, 100, 100}));
  loop.Advance(150);
  // The valid commands are 0 to 4; these values lie just outside on either side and far out.
  for (int32_t command : {5, -1, 100, std::numeric_limits<int32_t>::min()}) {
    const int paints = rig.host.PaintCount();
    c().Action(command);
    EXPECT_EQ(c().AnimationState(), State::Playing) << command;
    EXPECT_EQ(c().CurrentFrame(), 2) << command;
    EXPECT_EQ(rig.ArmedInterval(), 100u) << command;
    EXPECT_EQ(rig.host.PaintCount(), paints) << command;
  }
  // The single event is the timer's own at 100; the commands added none.
  EXPECT_EQ(rig.log.events.size(), 1u);
}

TEST_F(ControllerTest, CommandsWithNothingLoadedDoNothing) {
  for (int32_t command = 0; command <= 4; ++command) {
    c().Action(command);
    EXPECT_EQ(c().AnimationState(), State::Stopped);
    // Frames count from 1, so 0 means that no frame is loaded.
    EXPECT_EQ(c().CurrentFrame(), 0);
  }
  EXPECT_TRUE(rig.log.events.empty());
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  EXPECT_EQ(rig.host.PaintCount(), 0);
}

TEST_F(ControllerTest, CommandsInDesignModeDoNothing) {
  // Switched before the load, so that the load too runs in design mode: it shows frame 1 but arms
  // no timer.
  rig.host.SetUserMode(false);
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 100, 100})));
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  rig.log.Clear();
  const int paints = rig.host.PaintCount();
  for (int32_t command = 0; command <= 4; ++command) {
    c().Action(command);
    EXPECT_EQ(c().AnimationState(), State::Stopped) << command;
    EXPECT_EQ(c().CurrentFrame(), 1) << command;
  }
  // Showing and hiding must not start anything either, nor repaint.
  rig.host.Show();
  rig.host.Hide();
  loop.Advance(1000);
  EXPECT_TRUE(rig.log.events.empty());
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  EXPECT_EQ(rig.host.PaintCount(), paints);
  EXPECT_EQ(animate::LiveBindingCount(), 0u);
}

// ---- Show and hide ----

TEST_F(ControllerTest, HidePausesAndShowResumesWithAFullDelay) {
  LoadImmediate(SolidFramesGif({100, 50, 100}));
  loop.Advance(130);  // frame 2 since 100; it would go at 150
  rig.host.Hide();
  EXPECT_EQ(c().AnimationState(), State::Paused);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  loop.Advance(270);
  EXPECT_EQ(rig.log.events.size(), 1u);

  // Time spent before hiding is not credited: frame 2 had 20 ms left at 130, yet it gets its whole
  // 50 ms again and ends at 450, not 420. Frame 3 would end at 550, beyond the last advance.
  rig.host.Show();  // t = 400
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 50u);
  loop.Advance(100);
  EXPECT_EQ(rig.log.TimerFrameTimes(), (std::vector<uint64_t>{100, 450}));
}

TEST_F(ControllerTest, ShowResumesAPauseOfTheHostButNotAStop) {
  LoadImmediate(SolidFramesGif({100, 100}));
  // This pause comes from a command, yet Show resumes it just like one made by hiding; only
  // Stopped survives a Show.
  c().Action(2);
  rig.host.Show();
  EXPECT_EQ(c().AnimationState(), State::Playing);
  c().Action(0);
  rig.host.Show();
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

TEST_F(ControllerTest, HideWhileStoppedKeepsItStopped) {
  LoadImmediate(SolidFramesGif({100, 100}));
  c().Action(0);
  // If hiding turned Stopped into Paused, the Show after it would start the animation.
  rig.host.Hide();
  rig.host.Show();
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
}

// ---- Two controls in one window ----

TEST(TwoControlsTest, AnimateIndependentlyOnTheirOwnTimerIds) {
  user::VirtualClockLoop loop;
  ControlRig a(loop, 16, 16);
  // The second control gets the first one's container window, so both timers live on one window
  // and only their ids keep them apart.
  ControlRig b(loop, 16, 16, a.host.ContainerWindow());
  a.control->DelayAnimation(0);
  b.control->DelayAnimation(0);
  ASSERT_TRUE(a.Load(SolidFramesGif({100, 100, 100})));
  ASSERT_TRUE(b.Load(SolidFramesGif({70, 70})));
  ASSERT_EQ(a.window(), b.window());
  EXPECT_EQ(ucAniGIFInternals::TimerWindow(*a.control), ucAniGIFInternals::TimerWindow(*b.control));
  EXPECT_NE(a.TimerId(), b.TimerId());
  EXPECT_EQ(loop.ArmedTimerCount(), 2u);
  EXPECT_EQ(a.ArmedInterval(), 100u);
  EXPECT_EQ(b.ArmedInterval(), 70u);
  EXPECT_NE(ucAniGIFInternals::ThunkBlock(*a.control), ucAniGIFInternals::ThunkBlock(*b.control));

  // The first control's frames end at 100, 200 and 300, the second's at 70, 140, 210 and 280.
  loop.Advance(300);
  EXPECT_EQ(a.log.TimerFrames(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(b.log.TimerFrames(), (std::vector<int32_t>{1, 2, 1, 2}));

  // Pausing one leaves the other running.
  b.control->Action(2);
  // The first control adds events at 400, 500 and 600, while the paused one stays at four.
  loop.Advance(300);
  EXPECT_EQ(a.log.TimerFrames().size(), 6u);
  EXPECT_EQ(b.log.TimerFrames().size(), 4u);
  EXPECT_EQ(a.control->AnimationState(), State::Playing);
  EXPECT_EQ(b.control->AnimationState(), State::Paused);
}

}  // namespace
}  // namespace anigif::testing
