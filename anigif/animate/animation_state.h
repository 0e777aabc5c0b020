#pragma once
// The animation's state, the Action commands and the timer modes as named
// types. The Action property keeps reading and taking them as numbers, so each
// value is pinned to its number here.
#include <cstdint>

namespace anigif::animate {

// Where the animation stands. The Action property reads it as 0, 1 or 2.
enum class AnimationState : int32_t { Stopped = 0, Playing = 1, Paused = 2 };

// The commands the Action property takes. Any other number is let through to
// the command switch, which ignores it.
enum class ActionCommand : int32_t { Stop = 0, Play = 1, Pause = 2, Step = 3, Restart = 4 };

// The timer SetAnimationTimer arms (Stop: none). A mode's number is also the
// ordinal of the tick method its timer calls.
enum class TimerMode : int32_t { Stop = 0, FrameTimer = 1, DeferredBuild = 2 };

constexpr int32_t ToProperty(AnimationState state) {
  return static_cast<int32_t>(state);
}

constexpr int32_t ToProperty(ActionCommand command) {
  return static_cast<int32_t>(command);
}

// The command that brings a paused animation back to `state`: stop (which
// rewinds it), play, or pause again.
constexpr ActionCommand CommandRestoring(AnimationState state) {
  switch (state) {
    case AnimationState::Playing:
      return ActionCommand::Play;
    case AnimationState::Paused:
      return ActionCommand::Pause;
    case AnimationState::Stopped:
      break;
  }
  return ActionCommand::Stop;
}

}  // namespace anigif::animate
