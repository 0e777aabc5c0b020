#pragma once
// The streams the surface tests hand the control: full-screen frames of one
// colour each, padded streams of an exact length, and bytes that are no GIF.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace anigif::surfacetest {

// The colour (0x00RRGGBB) of frame k (1-based) in SolidGif.
uint32_t SolidColor(int k);

// `frames` full-screen frames of width x height, frame k in SolidColor(k), each
// shown for delayCs hundredths of a second, with a loop extension when given.
std::vector<uint8_t> SolidGif(uint16_t width, uint16_t height, int frames,
                              std::optional<uint16_t> loops = std::nullopt, uint16_t delayCs = 10,
                              std::string_view signature = "GIF89a");

// The stream followed by zero bytes up to n bytes in all (the parser stops at
// the trailer, so the padding is never read as blocks).
std::vector<uint8_t> PaddedTo(std::vector<uint8_t> gif, size_t n);

// A complete 1 x 1 PNG file.
std::vector<uint8_t> TinyPng();

}  // namespace anigif::surfacetest
