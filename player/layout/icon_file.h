#pragma once
// The window icon in the stored layout: an icon file holding one 8-bit
// (256-colour) image with its transparency mask.
//
// Layout, little-endian: a 6-byte directory header (0, type 1, count 1), one
// 16-byte directory entry (width, height, 0 colours meaning 256, 0, planes 1,
// 8 bits, data size, data offset 22), then a 40-byte bitmap header whose height
// counts both masks, 256 colour-table entries (blue, green, red, 0), the colour
// indexes and the 1-bit mask (1 = transparent), both bottom-up with rows padded
// to 4 bytes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace player {

struct IconImage {
  int width = 0, height = 0;            // 1..256
  std::array<uint32_t, 256> palette{};  // 0x00RRGGBB
  std::vector<uint8_t> indexes;         // top-down, width * height
  std::vector<uint8_t> transparent;     // top-down, 1 = transparent

  // Pixels as cairo/GDK expect them premultiplied-free: 0xAARRGGBB, top-down.
  std::vector<uint32_t> Argb() const;
};

std::vector<uint8_t> EncodeIcon(const IconImage& icon);
// Raises LayoutError for bytes that are no icon of this kind (other bit depths,
// sizes or offsets outside the data, several images).
IconImage DecodeIcon(std::span<const uint8_t> bytes);

}  // namespace player
