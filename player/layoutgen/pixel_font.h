#pragma once
// A 5x7 pixel font for the letters, digits and marks the generated pictures use.
#include <array>
#include <cstdint>

namespace layoutgen {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = 6;

// Rows top to bottom, bit 4 = leftmost column. An unknown character is blank.
std::array<uint8_t, kGlyphHeight> Glyph(char c);

}  // namespace layoutgen
