#pragma once
// GIF89a streams written with giflib's encoder: one global colour table, an
// optional NETSCAPE2.0 loop extension, and per image a graphic control
// extension (delay, disposal, transparent index) before the image itself.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "player/layoutgen/index_canvas.h"
#include "player/layoutgen/palette.h"

namespace layoutgen {

class GifWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GifImage {
  int left = 0, top = 0;
  IndexCanvas pixels{0, 0, 0};
  int delayCs = 0;  // hundredths of a second
  int disposal = 1;
  int transparent = -1;  // -1: none
  bool withControlBlock = true;
};

struct GifStream {
  int width = 0, height = 0;
  Palette palette{};
  int background = 0;
  std::optional<int> loops;  // NETSCAPE2.0 loop count when set (0 = forever)
  std::vector<GifImage> images;
};

// Raises GifWriteError when giflib refuses the stream (an image outside the
// logical screen among other things).
std::vector<uint8_t> EncodeGif(const GifStream& stream);

}  // namespace layoutgen
