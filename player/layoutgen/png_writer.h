#pragma once
// The icon as a PNG file for the desktop's application menu.
#include <cstdint>
#include <string>
#include <vector>

namespace layoutgen {

// Pixels 0xAARRGGBB, top-down. Returns false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);

}  // namespace layoutgen
