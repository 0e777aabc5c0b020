#pragma once
// Decodes the first image of a GIF stream with giflib: its indexes, its colour
// table and its transparent index, for tests that read back what was written.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indexes;        // row by row from the top
  std::array<uint32_t, 256> colors{};  // 0x00RRGGBB of the table giflib read
  int colorCount = 0;
  int transparentIndex = -1;  // -1 when the stream has no transparency
};

// First image of the stream, decoded by giflib (DGifSlurp); nullopt when refused.
std::optional<DecodedImage> DecodeWithGiflib(const std::vector<uint8_t>& stream);

}  // namespace testsupport
