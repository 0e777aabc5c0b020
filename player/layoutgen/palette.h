#pragma once
// A 256-colour palette for the generated pictures, filled in ramps.
#include <array>
#include <cstdint>

namespace layoutgen {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};
using Palette = std::array<Rgb, 256>;

// Entries first..first+count-1 blend linearly from `from` to `to`.
inline void Ramp(Palette& palette, int first, int count, Rgb from, Rgb to) {
  for (int i = 0; i < count; ++i) {
    const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
    auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * t + 0.5); };
    palette[static_cast<size_t>(first + i)] = {mix(from.r, to.r), mix(from.g, to.g),
                                               mix(from.b, to.b)};
  }
}

}  // namespace layoutgen
