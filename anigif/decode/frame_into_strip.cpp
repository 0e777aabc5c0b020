#include "anigif/decode/frame_into_strip.h"

#include <algorithm>

#include "platform/picture/gif_first_image.h"

namespace anigif {

namespace {

// colourCount 0: the count of the table the loader read.
int32_t DecodeIntoStrip(std::span<const picture::BytePiece> pieces, int colourCount,
                        picture::ImageData data, const gdi::DibView& strip, const GifFrame& frame) {
  if (strip.bits == nullptr || strip.bitCount != 8 || frame.Width < 1 || frame.Height < 1) return 0;
  if (frame.Offset < 0 || frame.StripY < 0 || int64_t{frame.Offset} + frame.Width > strip.width ||
      int64_t{frame.StripY} + frame.Height > strip.height) {
    return 0;
  }
  const auto stride = static_cast<std::ptrdiff_t>(strip.stride);
  const std::ptrdiff_t topRow = strip.topDown ? frame.StripY : strip.height - 1 - frame.StripY;
  picture::IndexRows target;
  target.top = strip.bits + topRow * stride + frame.Offset;
  target.rowStep = strip.topDown ? stride : -stride;
  target.width = frame.Width;
  target.height = frame.Height;
  target.pagesMayBeAbsent = strip.pagesOnFirstWrite;
  const std::optional<picture::DecodedIndexes> decoded =
      picture::DecodeFirstGifImageInto(pieces, target, data);
  if (!decoded) return 0;

  // Only a table of fewer than 256 colours can leave indexes without a colour;
  // a row is looked at once, and rewritten only when it holds one. The
  // transparent index is the stream's whatever the table's size: it stays,
  // so that the painter's masks find it.
  const int colours = colourCount != 0 ? colourCount : decoded->colourCount;
  if (colours < 256) {
    const auto count = static_cast<uint8_t>(colours);
    const int kept = frame.Transparent == 1 ? frame.TransIndex : -1;
    for (int32_t r = 0; r < decoded->rows; ++r) {
      uint8_t* row = target.top + r * target.rowStep;
      if (*std::max_element(row, row + frame.Width) < count) continue;
      std::replace_if(
          row, row + frame.Width, [count, kept](uint8_t v) { return v >= count && v != kept; }, 0);
    }
  }
  return decoded->rows;
}

}  // namespace

int32_t DecodeFrameIntoStrip(const vb::ByteArray& Bytes, int32_t Count, const gdi::DibView& strip,
                             const GifFrame& frame) {
  if (Count < 1 || !Bytes.HasStorage() || static_cast<size_t>(Count) > Bytes.size()) return 0;
  const picture::BytePiece whole{Bytes.data(), static_cast<size_t>(Count)};
  return DecodeIntoStrip({&whole, 1}, 0, picture::ImageData::kMayBeCutOff, strip, frame);
}

int32_t DecodeFrameIntoStrip(std::span<const picture::BytePiece> pieces, int colourCount,
                             picture::ImageData data, const gdi::DibView& strip,
                             const GifFrame& frame) {
  // 0 must not pass: the helper would take it as "use the loader's count".
  if (colourCount < 1 || colourCount > 256) return 0;
  return DecodeIntoStrip(pieces, colourCount, data, strip, frame);
}

}  // namespace anigif
