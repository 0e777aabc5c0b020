// Handlers that throw inside a tick. The timer's boundary contains what they
// throw; the control must come out of it consistent: playing means a timer is
// armed, and a stopped or paused animation starts again with Action 1. A
// buggy FrameChanged handler does not freeze the animation: the tick finishes
// as if the handler had returned, at the frames' own pace.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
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

namespace anigif::testing {
namespace {

using State = animate::AnimationState;

// What a handler throws: an ordinary exception, or the numbered run-time
// error the control itself raises (and catches in places of its own).
enum class Thrown { kStdException, kRunTimeError };

[[noreturn]] void Throw(Thrown kind) {
  if (kind == Thrown::kRunTimeError)
    throw vb::RuntimeError(vb::kErrOverflow, "handler", "Overflow");
  throw std::runtime_error("handler failed");
}

std::string ThrownName(Thrown kind) {
  return kind == Thrown::kRunTimeError ? "RunTimeError" : "StdException";
}

void PrintTo(Thrown kind, std::ostream* os) {
  *os << ThrownName(kind);
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ThrowingHandlerTest : public AnimationTest {
 protected:
  void SetUp() override {
    faultsBefore = animate::TimerFaults().Count();
    // The first fault of the process is reported; keep it out of the test's output.
    ::testing::internal::CaptureStderr();
  }
  void TearDown() override {
    stderrText = ::testing::internal::GetCapturedStderr();
    EXPECT_LE(Occurrences(stderrText, "contained a fault"), 1u) << stderrText;
    rig.control.reset();
    EXPECT_EQ(loop.ArmedTimerCount(), 0u);
    EXPECT_EQ(animate::BindingObjectCount(), 0u);
  }
  size_t FaultsSince() const { return animate::TimerFaults().Count() - faultsBefore; }

  size_t faultsBefore = 0;
  std::string stderrText;
};

// ---- FrameChanged throwing in the frame timer's tick ----

struct OnceCase {
  Thrown thrown;
  int32_t delayAnimation;  // 0: all frames at the load; 1: frames 2+ from the deferred build
};

void PrintTo(const OnceCase& c, std::ostream* os) {
  *os << ThrownName(c.thrown) << ", DelayAnimation " << c.delayAnimation;
}

class ThrowOnceTest : public ThrowingHandlerTest, public ::testing::WithParamInterface<OnceCase> {};

TEST_P(ThrowOnceTest, TheAnimationPlaysOnAtItsPace) {
  const OnceCase& p = GetParam();
  ASSERT_TRUE(rig.Load(SolidFramesGif({100, 200, 300}), p.delayAnimation));
  loop.Advance(p.delayAnimation == 0 ? 0 : 20);  // the deferred build starts the frame timer
  ASSERT_EQ(c().AnimationState(), State::Playing);
  rig.log.Clear();
  const uint64_t start = loop.Now();

  bool thrown = false;
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    if (!viaTimer || thrown) return;
    thrown = true;
    Throw(p.thrown);
  };
  loop.Advance(100);  // frame 1 -> 2; the handler throws
  ASSERT_TRUE(thrown);
  EXPECT_EQ(FaultsSince(), 1u);
  EXPECT_EQ(c().CurrentFrame(), 2);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 200u);  // frame 2's own delay

  loop.Advance(200 + 300 + 100);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 3, 1}));
  EXPECT_EQ(rig.log.TimerFrameTimes(),
            (std::vector<uint64_t>{start + 100, start + 300, start + 600, start + 700}));
  EXPECT_EQ(FaultsSince(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThrowOnceTest,
                         ::testing::Values(OnceCase{Thrown::kStdException, 0},
                                           OnceCase{Thrown::kRunTimeError, 0},
                                           OnceCase{Thrown::kStdException, 1},
                                           OnceCase{Thrown::kRunTimeError, 1}),
                         [](const auto& info) {
                           return ThrownName(info.param.thrown) + "_DelayAnimation" +
                                  std::to_string(info.param.delayAnimation);
                         });

class ThrowKindTest : public ThrowingHandlerTest, public ::testing::WithParamInterface<Thrown> {};

const auto kBothKinds = ::testing::Values(Thrown::kStdException, Thrown::kRunTimeError);
std::string KindName(const ::testing::TestParamInfo<Thrown>& info) {
  return ThrownName(info.param);
}

TEST_P(ThrowKindTest, AHandlerThatThrowsOnEveryFrameNeitherSpinsNorFloods) {
  LoadImmediate(SolidFramesGif({100, 100, 100}, 2));
  rig.log.onFrameChanged = [&](int32_t, bool) { Throw(GetParam()); };
  loop.Advance(2000);
  // Two passes at the frames' delays, every tick's fault counted (and at most
  // the process's first reported, checked in TearDown), then the loops end.
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(rig.log.TimerFrameTimes(), (std::vector<uint64_t>{100, 200, 300, 400, 500, 600}));
  EXPECT_EQ(FaultsSince(), 6u);
  EXPECT_EQ(rig.log.events.back(), LoopsEndedEvent(600));
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);

  // Stopped, and it starts again: the finished loops play on.
  c().Action(1);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 100u);
  loop.Advance(100);
  EXPECT_EQ(rig.log.TimerFrames().back(), 1);
  EXPECT_EQ(FaultsSince(), 7u);
}

TEST_P(ThrowKindTest, LoopsEndedThatThrowsLeavesTheControlStoppedAndStartable) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  rig.log.onLoopsEnded = [&] { Throw(GetParam()); };
  loop.Advance(1000);
  EXPECT_EQ(rig.log.events,
            (std::vector<Event>{FrameChangedEvent(1, true, 100), FrameChangedEvent(2, true, 200),
                                LoopsEndedEvent(200)}));
  EXPECT_EQ(FaultsSince(), 1u);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);

  c().Action(1);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  loop.Advance(100);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 1}));
}

TEST_P(ThrowKindTest, LoopsEndedThatRestartsAndThrowsKeepsTheRestart) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  bool restarted = false;
  rig.log.onLoopsEnded = [&] {
    if (restarted) return;
    restarted = true;
    c().Action(4);
    Throw(GetParam());
  };
  loop.Advance(200);
  ASSERT_TRUE(restarted);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 100u);
  loop.Advance(1000);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 1, 2}));
  EXPECT_EQ(rig.log.LoopsEndedCount(), 2);
  EXPECT_EQ(FaultsSince(), 1u);
}

TEST_P(ThrowKindTest, FrameChangedThrowingOnTheLastTickStillEndsTheLoops) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  rig.log.onFrameChanged = [&](int32_t index, bool viaTimer) {
    if (viaTimer && index == 2) Throw(GetParam());
  };
  loop.Advance(1000);
  EXPECT_EQ(rig.log.events,
            (std::vector<Event>{FrameChangedEvent(1, true, 100), FrameChangedEvent(2, true, 200),
                                LoopsEndedEvent(200)}));
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(FaultsSince(), 1u);
}

TEST_P(ThrowKindTest, BothEventsThrowingOnTheLastTickCountOneFault) {
  LoadImmediate(SolidFramesGif({100, 100}, 1));
  rig.log.onFrameChanged = [&](int32_t index, bool viaTimer) {
    if (viaTimer && index == 2) throw std::runtime_error("FrameChanged failed");
  };
  rig.log.onLoopsEnded = [&] { Throw(GetParam()); };
  loop.Advance(1000);
  EXPECT_EQ(rig.log.LoopsEndedCount(), 1);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  // The tick's first fault goes on to the boundary; the boundary counts calls.
  EXPECT_EQ(FaultsSince(), 1u);
  c().Action(1);
  EXPECT_EQ(rig.ArmedInterval(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ThrowKindTest, kBothKinds, KindName);

// ---- A command given, then a throw, in the same handler ----

class CommandThenThrowTest : public ThrowingHandlerTest,
                             public ::testing::WithParamInterface<CommandCase> {};

// As if the handler had returned after its command: the same outcomes as
// handler_reentry_test's commands without a throw.
TEST_P(CommandThenThrowTest, TheCommandStandsAndTheStateIsTrue) {
  const CommandCase& p = GetParam();
  LoadImmediate(SolidFramesGif({100, 200, 300}));
  bool given = false;
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    if (!viaTimer || given) return;
    given = true;
    c().Action(p.command);
    Throw(Thrown::kStdException);
  };
  loop.Advance(100);
  ASSERT_TRUE(given);
  EXPECT_EQ(FaultsSince(), 1u);
  EXPECT_EQ(c().AnimationState(), p.state);
  EXPECT_EQ(c().CurrentFrame(), p.frame);
  EXPECT_EQ(rig.ArmedInterval(), p.interval);
  EXPECT_EQ(loop.ArmedTimerCount(), p.interval ? 1u : 0u);

  // Whatever stands, play goes on from there.
  c().Action(1);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  ASSERT_TRUE(rig.ArmedInterval());
  const int32_t before = c().CurrentFrame();
  loop.Advance(*rig.ArmedInterval());
  EXPECT_EQ(c().CurrentFrame(), before % 3 + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandThenThrowTest, ::testing::ValuesIn(HandlerCommandCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A handler that replaces or destroys the control, then throws ----

TEST_F(ThrowingHandlerTest, ALoadThenAThrowLeavesTheNewGifToItsOwnTimer) {
  LoadImmediate(SolidFramesGif({100, 100, 100}));
  bool loaded = false;
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    if (!viaTimer || loaded) return;
    loaded = true;
    EXPECT_TRUE(rig.Load(SolidFramesGif({300, 300})));
    Throw(Thrown::kRunTimeError);
  };
  loop.Advance(100);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(FaultsSince(), 1u);
  EXPECT_EQ(c().FrameCount(), 2);
  EXPECT_EQ(c().CurrentFrame(), 1);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 300u);
  EXPECT_EQ(animate::BindingObjectCount(), 1u);
}

TEST_F(ThrowingHandlerTest, DestroyedThenAThrowTouchesNothingOfTheControl) {
  LoadImmediate(SolidFramesGif({100, 100, 100}, 1));
  rig.log.onFrameChanged = [&](int32_t, bool) {
    rig.control.reset();
    Throw(Thrown::kStdException);
  };
  loop.Advance(1000);
  EXPECT_EQ(rig.log.events, (std::vector<Event>{FrameChangedEvent(1, true, 100)}));
  EXPECT_EQ(FaultsSince(), 1u);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);
  EXPECT_EQ(animate::BindingObjectCount(), 0u);
}

// ---- FrameChanged thrown from the deferred-build tick ----

// DelayAnimation 3: frames 2+ are built by the 20 ms timer, which then leaves
// the start to the host and raises FrameChanged(1, false) from inside the tick.
class DeferredBuildThrowTest : public ThrowingHandlerTest,
                               public ::testing::WithParamInterface<Thrown> {
 protected:
  void LoadHeld() {
    ASSERT_TRUE(rig.Load(SolidFramesGif({100, 200, 300}), 3));
    ASSERT_EQ(rig.ArmedInterval(), 20u);
    rig.log.Clear();
  }
};

TEST_P(DeferredBuildThrowTest, TheBuildCompletesStoppedAndPlayStartsIt) {
  LoadHeld();
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    if (!viaTimer) Throw(GetParam());
  };
  loop.Advance(20);
  EXPECT_EQ(rig.log.events, (std::vector<Event>{FrameChangedEvent(1, false, 20)}));
  EXPECT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(c().AnimationState(), State::Stopped);
  EXPECT_EQ(loop.ArmedTimerCount(), 0u);

  c().Action(1);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 100u);
  loop.Advance(100 + 200 + 300);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_P(DeferredBuildThrowTest, APlayThenAThrowKeepsPlaying) {
  LoadHeld();
  rig.log.onFrameChanged = [&](int32_t, bool viaTimer) {
    if (viaTimer) return;
    c().Action(1);
    Throw(GetParam());
  };
  loop.Advance(20);
  EXPECT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(c().AnimationState(), State::Playing);
  EXPECT_EQ(rig.ArmedInterval(), 100u);
  EXPECT_EQ(animate::BoundOrdinal(rig.TimerId()), animate::kOrdinalTimerTick);
  loop.Advance(100);
  EXPECT_EQ(rig.log.TimerFrames(), (std::vector<int32_t>{1}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeferredBuildThrowTest, kBothKinds, KindName);

}  // namespace
}  // namespace anigif::testing
