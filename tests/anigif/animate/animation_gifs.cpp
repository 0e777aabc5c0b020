/*
 * Assembles small GIF streams in memory with GifBuilder. SolidFramesGif puts the colours from
 * FrameColor into the table in frame order and draws each frame with its own entry, so for up to
 * 256 frames a test can tell from a pixel which frame is showing.
 */
#include "animation_gifs.h"

#include "tests/support/gif_builder.h"

namespace anigif::testing {

namespace {

testsupport::Rgb ColorOf(int32_t k) {
  const uint32_t v = FrameColor(k);
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

}  // namespace

uint32_t FrameColor(int32_t k) {
  static constexpr uint32_t kFirst[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                        0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x808080};
  if (k >= 1 && k <= 8) return kFirst[k - 1];
  const uint32_t n = static_cast<uint32_t>(k);
  // The factors are odd, so each channel runs through all 256 values before it repeats. Frame 9
  // gives 477, 909 and 1773, whose low bytes make 0xDD8DED.
  return ((n * 53u) & 0xFFu) << 16 | ((n * 101u) & 0xFFu) << 8 | ((n * 197u) & 0xFFu);
}

std::vector<uint8_t> SolidFramesGif(const std::vector<int>& delaysMs, std::optional<int> loops,
                                    int sizePx) {
  const int frames = static_cast<int>(delaysMs.size());
  std::vector<testsupport::Rgb> table;
  for (int k = 1; k <= frames && k <= 256; ++k) table.push_back(ColorOf(k));
  // A GIF colour table has at least two entries, so a single frame gets black as the second.
  if (table.size() < 2) table.push_back({0, 0, 0});

  const auto side = static_cast<uint16_t>(sizePx);
  testsupport::GifBuilder gif;
  gif.Header(side, side, table);
  if (loops) gif.Loop(static_cast<uint16_t>(*loops));
  for (int k = 1; k <= frames; ++k) {
    // GIF delays count hundredths of a second: 50 ms is stored as 5.
    gif.Control(1, static_cast<uint16_t>(delaysMs[k - 1] / 10));
    gif.SolidImage(0, 0, side, side, static_cast<uint8_t>((k - 1) % 256));
  }
  gif.Trailer();
  return gif.Bytes();
}

std::vector<uint8_t> BrokenGif() {
  testsupport::GifBuilder gif;
  gif.Header(4, 4, {{0, 0, 0}, {255, 255, 255}});
  gif.Trailer();
  return gif.Bytes();
}

}  // namespace anigif::testing
