#pragma once
// The GIF block-structure parser: a pure function of the stream. It records
// each image's placement, size, delay, transparency, disposal, colour-table slot
// and stream position, where its bytes lie, every colour table and the loop
// count. It never decodes image data.
#include <cstdint>

#include "anigif/surface/records.h"
#include "platform/base/safe_array.h"

namespace anigif {

struct ParsedGif {
  OneBasedArray<GifFrame> Frames;
  OneBasedArray<FrameSpan> FrameSpans;  // may hold more elements than Frames
  ColorTableSet ColorTables;
  int32_t Width = 0;   // largest Left + Width
  int32_t Height = 0;  // largest Top + Height
  int32_t Loops = 0;
};

// The most images one stream may enter: the frame counter is 16-bit, and the
// span table grows by 5, so parsing stops after the last countable image.
inline constexpr int32_t kMaxFrames = 32760;

// Parses gifBuffer (indexed from 1). Returns the number of images entered, 0 when
// the stream is refused. `out` holds what was parsed, also on refusal.
int32_t ParseGifStream(const vb::ByteArray& gifBuffer, ParsedGif& out);

}  // namespace anigif
