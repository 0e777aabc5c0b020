#pragma once
// One built frame of the frame strip as a single-image GIF stream: the frame's
// own pixels, the colours of its slot as they stand, its transparent index.
// Pure: the strip is described by its header fields and its pixel memory.
#include <cstdint>
#include <optional>
#include <vector>

#include "anigif/palette/gif_encoder.h"
#include "anigif/surface/records.h"

namespace anigif::palette {

// The strip as its DIB header describes it.
struct StripGeometry {
  int32_t width = 0;
  int32_t height = 0;  // > 0: rows bottom-up, as the strip is made; < 0: top-down
  int32_t bitCount = 0;
  const uint8_t* bits = nullptr;
};

// The frame's pixels: columns Offset..Offset+Width-1 of rows StripY..StripY+Height-1
// (rows counted from the top).
// nullopt when the frame has no area or does not lie inside an 8-bit strip, so
// nothing outside the strip's memory is ever read.
std::optional<FramePixels> StripFrameView(const StripGeometry& strip, const GifFrame& frame);

// The frame encoded as a GIF stream; empty when there is no picture to make.
// A slot that does not exist leaves the colour table black.
std::vector<uint8_t> EncodeStripFrame(const StripGeometry& strip, const GifFrame& frame,
                                      const ColorTableSet& tables);

}  // namespace anigif::palette
