#pragma once
// The GIF block-structure parser: a pure function of the stream. It records
// each image's placement, size, delay, transparency, disposal, colour-table slot
// and stream position, where its bytes lie, every colour table and the loop
// count. It never decodes image data: compressed data is stepped over by its
// sub-block lengths.
#include <cstdint>
#include <vector>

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
// Never raises: running out of data ends the parse with the images entered so
// far, and so does an image without any colour table (none of its own and no
// global one), which cannot be drawn; when that is the first image, the stream
// is refused. With maxFrames the walk stops at the image after the last one
// asked for, so that `out` is what the stream would give if it ended there.
int32_t ParseGifStream(const vb::ByteArray& gifBuffer, ParsedGif& out,
                       int32_t maxFrames = kMaxFrames);

// The readers the parser is built from. They work on the stream at the 1-based
// position ReadPos. ReadGifByte, ReadGifWord and ReadColorTable raise the End of
// File error (53, "ReadGifFile", "End of File") when the data runs out;
// ReadGifBytes and SkipSubBlocks never do.
class GifStreamReader {
 public:
  explicit GifStreamReader(const vb::ByteArray& gifBuffer);

  int32_t ReadPos = 1;
  std::vector<uint8_t> ScratchBytes;  // indexed from 0

  // Highest index of the stream (0 when it is empty).
  int32_t LastIndex() const { return last_; }

  uint8_t ReadGifByte();
  // Little-endian; returned signed, every caller takes it as 0..65535.
  int16_t ReadGifWord();
  // Sizes ScratchBytes to Count zeros and copies Count bytes into it; when they
  // would run past the end, nothing is copied and ReadPos stays.
  void ReadGifBytes(int32_t Count);
  // Steps over a chain of data sub-blocks and its terminator; at the end of the
  // stream it stops and leaves ReadPos past the end.
  void SkipSubBlocks();
  // Reads 2^SizeBits colours into slot Slot of tables (grown to hold it).
  void ReadColorTable(ColorTableSet& tables, int32_t Slot, int32_t SizeBits);

 private:
  // The one place a 1-based stream position becomes a pointer.
  const uint8_t* Ptr(int64_t pos) const { return base_ + (pos - 1); }
  uint8_t At(int64_t pos) const { return *Ptr(pos); }
  void Advance(int64_t by);

  const uint8_t* base_;
  int32_t last_;
};

[[noreturn]] void RaiseEndOfFile();

}  // namespace anigif
