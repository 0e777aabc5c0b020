#pragma once
// The commands a FrameChanged handler may give during a tick, and where each
// leaves the animation: the same whether the handler then returns or throws.
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "anigif/animate/animation_state.h"

namespace anigif::testing {

struct CommandCase {
  const char* name;
  int32_t command;  // given in the handler of the first timer FrameChanged
  animate::AnimationState state;
  int32_t frame;
  std::optional<uint32_t> interval;  // of the timer afterwards
};

inline void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

// Over a three-frame animation of 100, 200 and 300 ms, from frame 1 to 2.
inline std::vector<CommandCase> HandlerCommandCases() {
  using State = animate::AnimationState;
  return {CommandCase{"Stop", 0, State::Stopped, 1, std::nullopt},
          CommandCase{"Pause", 2, State::Paused, 2, std::nullopt},
          CommandCase{"Step", 3, State::Paused, 3, std::nullopt},
          CommandCase{"Play", 1, State::Playing, 2, 200u},
          CommandCase{"Restart", 4, State::Playing, 1, 100u}};
}

}  // namespace anigif::testing
