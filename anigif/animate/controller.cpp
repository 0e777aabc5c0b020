// The animation controller: the Action commands, the frame and deferred-build
// timers, the tick that advances the frames and counts the loops, and the show
// and hide handlers. Timers are window timers of the container's window with
// the instance's address as id; each serves one interval before it is re-armed.
#include <exception>
#include <memory>

#include "anigif/animate/animation_state.h"
#include "anigif/animate/frame_rules.h"
#include "anigif/animate/timer_binding.h"
#include "anigif/surface/ucAniGIF.h"

namespace anigif {

namespace {

using animate::ActionCommand;
using animate::TimerMode;
using State = animate::AnimationState;

// A timer calls the tick method whose ordinal is its mode's number; an
// unknown mode finds no method and arms nothing.
static_assert(static_cast<int32_t>(TimerMode::FrameTimer) == animate::kOrdinalTimerTick);
static_assert(static_cast<int32_t>(TimerMode::DeferredBuild) == animate::kOrdinalDeferredBuildTick);

int32_t TickOrdinal(TimerMode mode) {
  return static_cast<int32_t>(mode);
}

// The probe timer only tells whether the window takes a timer at all.
constexpr user::UINT kProbeInterval = 60000;
constexpr user::UINT kDeferredBuildInterval = 20;

user::TIMERPROC ToTimerProc(uintptr_t entry) {
  return reinterpret_cast<user::TIMERPROC>(entry);
}

// The loop counter runs below 0 once a finished animation is played on; it
// wraps instead of overflowing after 2^31 further passes.
int32_t Decrement(int32_t counter) {
  return static_cast<int32_t>(static_cast<uint32_t>(counter) - 1u);
}

// Holds what a host's event handler throws inside a tick until the tick has
// done its own work; the first fault is then passed on, a later one of the
// same tick is dropped (the timer's boundary counts one per call anyway).
class HandlerFault {
 public:
  template <typename F>
  void Raise(F&& raise) noexcept {
    try {
      raise();
    } catch (...) {
      if (!fault_) fault_ = std::current_exception();
    }
  }
  void PassOn() {
    if (fault_) std::rethrow_exception(fault_);
  }

 private:
  std::exception_ptr fault_;
};

}  // namespace

int32_t ucAniGIF::Action() const {
  return animate::ToProperty(animationState_);
}

void ucAniGIF::Action(int32_t Act) {
  RunAction(static_cast<ActionCommand>(Act));
}

void ucAniGIF::RunAction(ActionCommand Act) {
  if (currentFrame_ == 0 || !UserMode()) return;
  ++commandSerial_;
  switch (Act) {
    case ActionCommand::Stop:
      SetAnimationTimer(TimerMode::Stop);
      loopsRemaining_ = ImageInfo_.Loops;
      currentFrame_ = 1;
      host_.Refresh();
      RaiseFrameChanged(1, false);
      break;
    case ActionCommand::Play:
      // Counter and frame stay: play resumes where the animation stands.
      SetAnimationTimer(TimerMode::FrameTimer);
      break;
    case ActionCommand::Pause:
      if (animationState_ != State::Stopped) {
        SetAnimationTimer(TimerMode::Stop);
        animationState_ = State::Paused;
      }
      break;
    case ActionCommand::Step:
      // A step past the end does not count a loop. Only built frames are
      // stepped through: a deferred build cut short leaves the rest unbuilt.
      SetAnimationTimer(TimerMode::Stop);
      currentFrame_ = animate::AdvanceFrame(currentFrame_,
                                            animate::PlayableFrames(Frames.Count(), builtFrames_))
                          .next;
      animationState_ = State::Paused;
      host_.Refresh();
      RaiseFrameChanged(currentFrame_, false);
      break;
    case ActionCommand::Restart: {
      SetAnimationTimer(TimerMode::Stop);
      loopsRemaining_ = ImageInfo_.Loops;
      currentFrame_ = 1;
      host_.Refresh();
      const std::weak_ptr<int> alive = lifeToken_;
      const uint64_t generation = loadGeneration_;
      const uint64_t command = commandSerial_;
      RaiseFrameChanged(1, false);
      // The handler may have destroyed the control, replaced or cleared the
      // GIF, given a command of its own (stopped, paused, stepped, played) or
      // resumed it: then this restart has nothing left to start.
      if (alive.expired() || generation != loadGeneration_ || command != commandSerial_ ||
          animationState_ != State::Stopped) {
        return;
      }
      SetAnimationTimer(TimerMode::FrameTimer);
      break;
    }
    default:
      break;
  }
}

bool ucAniGIF::SetAnimationTimer(TimerMode Mode) {
  if (Mode == TimerMode::Stop) {
    if (UserMode()) user::KillTimer(TimerWindow, TimerId());
    animationState_ = State::Stopped;
    return false;
  }
  if (animationState_ == State::Playing) return false;
  animationState_ = State::Stopped;
  if (currentFrame_ == 0 || !UserMode()) return false;
  // A one-frame GIF never gets a frame timer; the deferred build goes on.
  if (Mode == TimerMode::FrameTimer && Frames.Count() <= 1) return false;

  TimerCallback = MakeCallbackThunk(TickOrdinal(Mode), animate::kTimerParamCount, 0, nullptr, true);
  if (TimerCallback == 0) return false;
  TimerWindow = host_.ParentWindow("hWnd");
  if (TimerWindow == nullptr) {
    TimerCallback = 0;
    return false;
  }
  const user::TIMERPROC proc = ToTimerProc(TimerCallback);
  if (user::SetTimer(TimerWindow, TimerId(), kProbeInterval, proc) == 0) {
    TimerCallback = 0;
    return false;
  }
  user::KillTimer(TimerWindow, TimerId());
  try {
    const user::UINT interval = Mode == TimerMode::DeferredBuild
                                    ? kDeferredBuildInterval
                                    : static_cast<user::UINT>(FrameDelay(currentFrame_));
    user::SetTimer(TimerWindow, TimerId(), interval, proc);
  } catch (const vb::RuntimeError&) {
    // A failing step is skipped; the state below still says playing.
  }
  animationState_ = State::Playing;
  return true;
}

int32_t ucAniGIF::FrameDelay(int32_t i) const {
  return animate::FrameDelayRule(steppedDelay_, Frames(i).Delay, minFrameDelay_);
}

int32_t ucAniGIF::TimerTick(user::HWND window, uint32_t, uintptr_t identifier, uint32_t) {
  // Every timer serves one interval; the end of the tick arms the next one.
  user::KillTimer(TimerWindow, identifier);
  const int32_t frameCount = Frames.Count();
  if (currentFrame_ == 0 || frameCount == 0) return 0;

  const int32_t previous = currentFrame_;
  const animate::FrameAdvance advance =
      animate::AdvanceFrame(currentFrame_, animate::PlayableFrames(frameCount, builtFrames_));
  currentFrame_ = advance.next;
  bool keepGoing = true;
  if (frameCount == 1) {
    loopsRemaining_ = 0;
    animationState_ = State::Stopped;
    keepGoing = false;
  } else if (advance.wrapped && ImageInfo_.Loops != 0) {
    loopsRemaining_ = Decrement(loopsRemaining_);
    if (loopsRemaining_ == 0) {
      animationState_ = State::Stopped;
      keepGoing = false;
    }
  }

  host_.Refresh();
  const std::weak_ptr<int> alive = lifeToken_;
  const uint64_t generation = loadGeneration_;
  // A handler that throws counts as one that returned: the tick still re-arms
  // (or ends the loops), and only then does the fault go on to the timer's
  // boundary, which counts it and reports the first of the process. Otherwise
  // the state would say playing with no timer armed, and Action 1 would do
  // nothing. A handler that throws on every frame thus plays at the frames'
  // own pace, neither frozen nor spinning.
  HandlerFault fault;
  fault.Raise([&] { RaiseFrameChanged(previous, true); });

  // The handler may have destroyed the control, or loaded or cleared a GIF:
  // the frames this tick advanced through and the binding it came through are
  // gone, and whatever the handler loaded runs on its own timers.
  if (!alive.expired() && generation == loadGeneration_) {
    if (keepGoing) {
      // A handler that stopped, paused or stepped the animation keeps it so;
      // one that played or restarted it has already armed the same timer.
      if (animationState_ == State::Playing && TimerCallback != 0) {
        user::SetTimer(window, identifier, static_cast<user::UINT>(FrameDelay(currentFrame_)),
                       ToTimerProc(TimerCallback));
      }
    } else if (animationState_ != State::Playing && events_) {
      // Not when the handler started the animation again. The state is final
      // before LoopsEnded, so a throwing LoopsEnded leaves nothing undone.
      fault.Raise([&] { events_->LoopsEnded(); });
    }
  }
  fault.PassOn();
  return 0;
}

int32_t ucAniGIF::DeferredBuildTick(user::HWND window, uint32_t, uintptr_t identifier, uint32_t) {
  user::KillTimer(window, identifier);
  SetAnimationTimer(TimerMode::Stop);
  // Nothing left to build once the completion has released the parse data.
  if (currentFrame_ == 0 || FrameSpans.Empty() || builtFrames_ >= Frames.Count()) return 0;
  bool initial = false;
  BuildFrames(initial);
  return 0;
}

void ucAniGIF::OnShow() {
  if (animationState_ == State::Paused) SetAnimationTimer(TimerMode::FrameTimer);
}

void ucAniGIF::OnHide() {
  RunAction(ActionCommand::Pause);
}

}  // namespace anigif
