#pragma once
// Screen units of the GTK host. Lengths are laid out for the standard logical
// resolution of 96 pixels per inch, whatever the X server claims, so a stored
// layout in twips lands on the same pixels on every screen.
#include <cmath>
#include <cstdint>

namespace gtkhost {

inline constexpr float kTwipsPerInch = 1440.0f;
inline constexpr float kAssumedPixelsPerInch = 96.0f;
inline constexpr float kTwipsPerPixel = kTwipsPerInch / kAssumedPixelsPerInch;  // 15

// Nearest integer, halves to even (the conversion of a float to a 32-bit integer).
inline int32_t RoundHalfEven(double value) {
  return static_cast<int32_t>(std::nearbyint(value));
}

// A length in twips as whole pixels.
inline int32_t TwipsToPixels(double twips) {
  return RoundHalfEven(twips / kTwipsPerPixel);
}

}  // namespace gtkhost
