#pragma once
// Names the animation states in the messages of failed checks.
#include <cstdint>
#include <ostream>

#include "anigif/animate/animation_state.h"

namespace anigif::animate {

inline void PrintTo(AnimationState state, std::ostream* os) {
  switch (state) {
    case AnimationState::Stopped:
      *os << "Stopped";
      return;
    case AnimationState::Playing:
      *os << "Playing";
      return;
    case AnimationState::Paused:
      *os << "Paused";
      return;
  }
  *os << "AnimationState(" << static_cast<int32_t>(state) << ")";
}

}  // namespace anigif::animate
