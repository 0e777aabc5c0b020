/*
 * Locates a built frame's pixels inside the 8-bit strip and hands them, with the colours of its
 * slot, to the GIF encoder. The view points into the strip's memory and copies nothing, so that
 * memory must outlive it.
 */
#include "anigif/palette/strip_frame.h"

#include <cstdlib>

#include "anigif/decode/dib_row_bytes.h"
#include "platform/base/runtime_error.h"

namespace anigif::palette {

std::optional<FramePixels> StripFrameView(const StripGeometry& strip, const GifFrame& frame) {
  if (strip.bitCount != 8 || strip.bits == nullptr || strip.width < 1 || strip.height == 0) {
    return std::nullopt;
  }
  // Widened first, because the lowest 32-bit height has no positive 32-bit counterpart.
  const int64_t rows = std::llabs(int64_t{strip.height});
  if (frame.Width < 1 || frame.Height < 1 || frame.Offset < 0 || frame.StripY < 0) {
    return std::nullopt;
  }
  // Summed in 64 bits, so a huge offset cannot wrap round and pass the test.
  if (int64_t{frame.Offset} + frame.Width > strip.width ||
      int64_t{frame.StripY} + frame.Height > rows) {
    return std::nullopt;
  }
  int32_t stride = 0;
  try {
    stride = DibRowBytes(8, strip.width);
  } catch (const vb::RuntimeError&) {
    return std::nullopt;
  }
  FramePixels view;
  view.width = frame.Width;
  view.height = frame.Height;
  // With 10 rows and StripY 2, the frame's top row is memory row 7, and each next row lies one
  // stride lower.
  if (strip.height > 0) {
    // Bottom-up: the strip's top row is its last row in memory.
    view.topRow = strip.bits + (rows - 1 - frame.StripY) * stride + frame.Offset;
    view.rowStep = -static_cast<intptr_t>(stride);
  } else {
    view.topRow = strip.bits + int64_t{frame.StripY} * stride + frame.Offset;
    view.rowStep = stride;
  }
  return view;
}

std::vector<uint8_t> EncodeStripFrame(const StripGeometry& strip, const GifFrame& frame,
                                      const ColorTableSet& tables) {
  const std::optional<FramePixels> view = StripFrameView(strip, frame);
  if (!view) return {};
  const int32_t slot = frame.ColorTableSlot;
  const int32_t* colors = nullptr;
  int32_t n = 0;
  // Without the slot, the encoder gets a null table and a count of 0.
  if (tables.HasSlot(slot)) {
    colors = tables.SlotData(slot);
    n = tables.Entry(256, slot);
  }
  return EncodeFrameGif(*view, colors, n, frame.Transparent == 1, frame.TransIndex);
}

}  // namespace anigif::palette
