#pragma once
// The GIF streams the animation tests play: every frame a solid square of its
// own colour, with the given delays and loop count.
#include <cstdint>
#include <optional>
#include <vector>

namespace anigif::testing {

// The colour (0x00RRGGBB) of frame k (1-based) in SolidFramesGif.
uint32_t FrameColor(int32_t k);

// One full-size frame per entry of delaysMs (multiples of 10), sizePx square,
// with a loop extension carrying loops when given.
std::vector<uint8_t> SolidFramesGif(const std::vector<int>& delaysMs,
                                    std::optional<int> loops = std::nullopt, int sizePx = 4);

// Bytes that carry a GIF signature but no image: a load of them fails and
// leaves the control empty.
std::vector<uint8_t> BrokenGif();

}  // namespace anigif::testing
