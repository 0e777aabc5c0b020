#pragma once
// The title of the `anigif play` window.
#include <cstdint>
#include <string>

namespace anigif_play {

// "anigif play: FILE", and " (frame N of M)" once frames are loaded
// (count > 0); a frame number outside 1..count shows as it is.
std::string PlayTitle(const std::string& file, int32_t frame, int32_t count);

}  // namespace anigif_play
