#pragma once
// How a failed check shows a ViewerState: briefly, since the bounds tests
// hold hundreds of long addresses.
#include <ostream>

#include "player/desktop/viewer_state.h"

namespace player {

void PrintTo(const ListState& list, std::ostream* out);
void PrintTo(const ViewerState& state, std::ostream* out);

}  // namespace player
