#pragma once
// Reads back the PNG files that `anigif render` writes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace render_tool_test {

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top-down
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Nothing when the file is missing or not an 8-bit RGB PNG.
std::optional<PngImage> ReadRgbPng(const std::string& path);

}  // namespace render_tool_test
