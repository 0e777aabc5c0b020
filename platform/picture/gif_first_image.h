#pragma once
// The first image of a GIF stream as plain data: where it sits on the logical
// screen, its colour indexes in display order and the colours they stand for.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace picture {

struct GifColour {
  uint8_t red = 0, green = 0, blue = 0;
};

struct GifFirstImage {
  int32_t screenWidth = 0;  // the picture's size in pixels
  int32_t screenHeight = 0;
  int32_t left = 0;  // the image's place and size on that screen
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> indexes;  // width * height, rows top to bottom (interlacing undone)
  // The image's colour table (local, else global); entries past its end are black,
  // so an index the table does not cover still has a defined colour.
  std::array<GifColour, 256> colours{};
  int colourCount = 0;
  int transparentIndex = -1;  // -1: no transparency
};

// Decodes only the first image with giflib. Nothing for bytes that are not a GIF,
// truncated or corrupt data, no image at all, an image of width or height 0, no
// colour table, or a screen or image above kMaxPicturePixels.
std::optional<GifFirstImage> DecodeFirstGifImage(const uint8_t* bytes, size_t count);

}  // namespace picture
