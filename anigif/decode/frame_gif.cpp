#include "anigif/decode/frame_gif.h"

#include <cstring>
#include <limits>

#include "anigif/decode/checked_bytes.h"
#include "platform/base/runtime_error.h"

namespace anigif {

namespace {

constexpr uint8_t kGlobalTable256 = 0x87;
constexpr uint8_t kTrailer = 0x3B;

}  // namespace

const std::array<uint8_t, 768>& IndexPalette() {
  static const std::array<uint8_t, 768> palette = [] {
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(3 * i + 2)] = static_cast<uint8_t>(i);
    return p;
  }();
  return palette;
}

void WriteFrameGifHeader(const vb::ByteArray& GifBuffer, vb::ByteArray& FrameGif) {
  std::memcpy(BytesAt(FrameGif, 1, 13), BytesAt(GifBuffer, 1, 13), 13);
  // The parser takes the signature in any letter case, the picture loader only
  // in its canonical one: the re-packaged frame carries that, version kept.
  uint8_t* signature = BytesAt(FrameGif, 1, 6);
  std::memcpy(signature, "GIF", 3);
  signature[5] = 'a';
  std::memcpy(BytesAt(FrameGif, 14, 768), IndexPalette().data(), 768);
  *BytesAt(FrameGif, 11, 1) |= kGlobalTable256;
}

int32_t WriteFrameGifImage(const vb::ByteArray& GifBuffer, const GifFrame& frame,
                           const FrameSpan& span, vb::ByteArray& FrameGif) {
  int64_t D = kFrameGifBodyStart;
  if (span.Start != frame.Offset) {
    // The frame has a graphic control extension: it goes along, but says the
    // image has no transparent colour, so the transparent index is drawn too.
    uint8_t* gce = BytesAt(FrameGif, kFrameGifBodyStart, kFrameGifControlBytes);
    std::memcpy(gce, BytesAt(GifBuffer, frame.Offset, kFrameGifControlBytes),
                kFrameGifControlBytes);
    gce[3] &= 0xFE;
    D = kFrameGifBodyStart + kFrameGifControlBytes;
  }

  uint8_t* image = BytesAt(FrameGif, D, span.Length);
  std::memcpy(image, BytesAt(GifBuffer, span.Start, span.Length), static_cast<size_t>(span.Length));
  // The image stands at 0, 0 of a screen of its own size.
  uint8_t* place = BytesAt(FrameGif, D + 1, 8);
  std::memset(place, 0, 4);
  std::memcpy(BytesAt(FrameGif, 7, 4), place + 4, 4);

  if (frame.ColorTableSlot != 0) {
    const int32_t k = *BytesAt(FrameGif, D + 9, 1) & 7;
    const int64_t count = int64_t{1} << (k + 1);
    std::memcpy(BytesAt(FrameGif, D + 10, 3 * count), IndexPalette().data(),
                static_cast<size_t>(3 * count));
  }

  const int64_t E = D + span.Length;
  *BytesAt(FrameGif, E, 1) = kTrailer;
  return static_cast<int32_t>(E);
}

std::vector<uint8_t> RepackageFrame(const vb::ByteArray& GifBuffer, const GifFrame& frame,
                                    const FrameSpan& span) {
  if (span.Length < 0) vb::RaiseSubscript();
  const int64_t size = int64_t{span.Length} + kFrameGifExtraBytes;
  if (size > std::numeric_limits<int32_t>::max()) vb::RaiseOverflow();
  vb::ByteArray FrameGif = vb::ByteArray::OneDim(1, static_cast<int32_t>(size));
  WriteFrameGifHeader(GifBuffer, FrameGif);
  const int32_t E = WriteFrameGifImage(GifBuffer, frame, span, FrameGif);
  return std::vector<uint8_t>(FrameGif.data(), FrameGif.data() + E);
}

}  // namespace anigif
