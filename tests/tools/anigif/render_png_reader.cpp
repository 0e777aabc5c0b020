/*
 * Decodes a PNG file with libpng, row by row, into packed 24-bit colours that the render tests can
 * compare as plain numbers. Whatever stops it, the libpng structures and the file are released
 * before it returns.
 */
#include "render_png_reader.h"

#include <png.h>

#include <cstdio>

namespace render_tool_test {

std::optional<PngImage> ReadRgbPng(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  PngImage image;
  bool ok = false;
  // libpng reports an error by jumping back to this setjmp, which then returns non-zero; ok is
  // still false, and control falls through to the clean-up.
  if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) {
      image.width = static_cast<int>(png_get_image_width(png, info));
      image.height = static_cast<int>(png_get_image_height(png, info));
      image.pixels.resize(static_cast<size_t>(image.width) * image.height);
      std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
      for (int y = 0; y < image.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < image.width; ++x) {
          const png_byte* p = &row[static_cast<size_t>(x) * 3];
          // The bytes 12, 34 and 56 in hexadecimal become 0x123456, the form the tests write
          // colours in.
          image.pixels[static_cast<size_t>(y) * image.width + x] =
              (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
      }
      ok = true;
    }
  }
  png_destroy_read_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr,
                          nullptr);
  std::fclose(file);
  if (!ok) return std::nullopt;
  return image;
}

}  // namespace render_tool_test
