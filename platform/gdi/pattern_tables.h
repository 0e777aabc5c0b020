#pragma once
// Eight pixels as a byte, pixel 0 in the top bit (the order of 1-bit rows),
// and what the byte expands to: built at compile time, no guard on each use.
#include <cstdint>

namespace gdi {

struct PatternTables {
  uint8_t reverse[256] = {};
  uint32_t expand32[256][8] = {};  // 0 or 0xFFFFFFFF per pixel
  uint64_t expand24[256][3] = {};  // 24 bytes, 0 or 0xFF per byte of a pixel
};

constexpr PatternTables MakePatternTables() {
  PatternTables t;
  for (int p = 0; p < 256; ++p) {
    unsigned r = 0;
    for (int j = 0; j < 8; ++j) {
      const bool set = (p >> (7 - j)) & 1;
      t.expand32[p][j] = set ? 0xFFFFFFFFu : 0u;
      for (int c = 0; c < 3; ++c) {
        const int byte = 3 * j + c;
        if (set) t.expand24[p][byte / 8] |= uint64_t{0xFF} << (8 * (byte % 8));
      }
      r |= static_cast<unsigned>((p >> j) & 1) << (7 - j);
    }
    t.reverse[p] = static_cast<uint8_t>(r);
  }
  return t;
}

inline constexpr PatternTables kPatterns = MakePatternTables();

}  // namespace gdi
