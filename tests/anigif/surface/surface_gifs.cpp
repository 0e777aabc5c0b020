/*
 * Builds the byte streams that the tests load and later compare with what the control holds or
 * paints. One table of eight colours serves both sides: SolidGif writes it as the stream's
 * palette, and SolidColor tells a test which colour a given frame must show. Changing the table
 * therefore changes streams and expectations together.
 */
#include "surface_gifs.h"

#include "tests/support/gif_builder.h"

namespace anigif::surfacetest {

namespace {
constexpr uint32_t kColors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x808080};
constexpr int kColorCount = 8;

testsupport::Rgb RgbOf(uint32_t v) {
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
}  // namespace

uint32_t SolidColor(int k) {
  // k must be at least 1, since 0 would index -1. Frame 9 wraps round to the first colour.
  return kColors[(k - 1) % kColorCount];
}

std::vector<uint8_t> SolidGif(uint16_t width, uint16_t height, int frames,
                              std::optional<uint16_t> loops, uint16_t delayCs,
                              std::string_view signature) {
  std::vector<testsupport::Rgb> table;
  for (int k = 1; k <= kColorCount; ++k) table.push_back(RgbOf(SolidColor(k)));
  testsupport::GifBuilder gif;
  gif.Signature(signature).Screen(width, height, table);
  // A count of 0 still writes the extension; only an absent value leaves it out.
  if (loops) gif.Loop(*loops);
  for (int k = 1; k <= frames; ++k) {
    gif.Control(1, delayCs);
    gif.SolidImage(0, 0, width, height, static_cast<uint8_t>((k - 1) % kColorCount));
  }
  gif.Trailer();
  return gif.Bytes();
}

std::vector<uint8_t> PaddedTo(std::vector<uint8_t> gif, size_t n) {
  // A stream already longer than n is returned whole, not cut.
  if (gif.size() < n) gif.resize(n, 0);
  return gif;
}

std::vector<uint8_t> TinyPng() {
  // One opaque white pixel: signature, IHDR, IDAT, IEND with their CRCs.
  return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
          0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
          0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
          0xD7, 0x63, 0xF8, 0xFF, 0xFF, 0x3F, 0x00, 0x05, 0xFE, 0x02, 0xFE, 0xDC, 0xCC, 0x59,
          0xE7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

}  // namespace anigif::surfacetest
