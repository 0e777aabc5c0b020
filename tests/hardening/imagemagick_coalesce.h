#pragma once
// ImageMagick as the reference composer: every frame of a GIF coalesced onto
// the logical screen and flattened over black.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/imagemagick_convert.h"

namespace hardening {

using testsupport::ImageMagickConvert;

// Frames as 0x00RRGGBB per pixel, rows top-down, each width * height; nothing
// when convert fails or prints another amount of pixels than frames * w * h.
std::optional<std::vector<std::vector<uint32_t>>> CoalesceOverBlack(const std::vector<uint8_t>& gif,
                                                                    int width, int height,
                                                                    int frames);

}  // namespace hardening
