#pragma once
// Pure rules of the animation: how long a frame stays, and which frame comes next.
#include <cstdint>

namespace anigif::animate {

// A fixed SteppedDelay wins and is not raised to the minimum; otherwise the
// frame's own delay, raised to MinFrameDelay when smaller (signed comparison).
inline int32_t FrameDelayRule(int32_t steppedDelay, int32_t frameDelay, int32_t minFrameDelay) {
  if (steppedDelay != 0) return steppedDelay;
  return frameDelay < minFrameDelay ? minFrameDelay : frameDelay;
}

// The frames that can be shown: all of them, or only those built so far when
// a deferred build was cut short (paused in its 20 ms) and frames 2 and up
// never reached the strip.
inline int32_t PlayableFrames(int32_t frameCount, int32_t builtFrames) {
  if (builtFrames >= 1 && builtFrames < frameCount) return builtFrames;
  return frameCount;
}

struct FrameAdvance {
  int32_t next = 1;
  bool wrapped = false;
};

// One step forward within the playable frames, back to 1 after the last.
inline FrameAdvance AdvanceFrame(int32_t current, int32_t playable) {
  if (current >= playable || current < 0) return {1, true};
  return {current + 1, false};
}

}  // namespace anigif::animate
