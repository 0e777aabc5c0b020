#include "anigif/decode/frame_pieces.h"

#include <cstring>

#include "anigif/decode/checked_bytes.h"

namespace anigif {

namespace {

constexpr int64_t kHeaderBytes = 19;  // the screen descriptor and two colours
constexpr int64_t kControlBytes = 8;
constexpr int64_t kDescriptorBytes = 10;  // the separator and nine bytes
constexpr uint8_t kTwoColourGlobalTable = 0x80;
constexpr uint8_t kLocalTable = 0x80;
constexpr uint8_t kTrailer[1] = {0x3B};

}  // namespace

void WriteFramePiecesHeader(const vb::ByteArray& GifBuffer, vb::ByteArray& FrameGif) {
  uint8_t* header = BytesAt(FrameGif, 1, kHeaderBytes);
  std::memcpy(header, BytesAt(GifBuffer, 1, 13), 13);
  std::memcpy(header, "GIF", 3);
  header[5] = 'a';
  // Colour resolution and sort flag as the stream has them; giflib reads
  // every table colour by colour, so the table is as small as it can be.
  header[10] = static_cast<uint8_t>((header[10] & 0x78) | kTwoColourGlobalTable);
  const uint8_t colours[6] = {0, 0, 0, 0, 0, 1};
  std::memcpy(header + 13, colours, sizeof colours);
}

FramePieces WriteFramePieces(const vb::ByteArray& GifBuffer, const GifFrame& frame,
                             const FrameSpan& span, vb::ByteArray& FrameGif) {
  const uint8_t* image = BytesAt(GifBuffer, span.Start, span.Length);
  int64_t D = kHeaderBytes + 1;
  if (span.Start != frame.Offset) {
    // The extension goes along as it is, but says the image has no
    // transparent colour.
    uint8_t* gce = BytesAt(FrameGif, D, kControlBytes);
    std::memcpy(gce, BytesAt(GifBuffer, frame.Offset, kControlBytes), kControlBytes);
    gce[3] &= 0xFE;
    D += kControlBytes;
  }

  FramePieces out;
  const int64_t length = span.Length;
  if (length < kDescriptorBytes + 1) return out;
  const uint8_t packed = image[9];
  int64_t tableBytes = 0;
  if ((packed & kLocalTable) != 0) {
    out.colourCount = 1 << ((packed & 7) + 1);
    tableBytes = 3 * int64_t{out.colourCount};
  }
  const int64_t dataStart = kDescriptorBytes + tableBytes;  // the code size
  if (length < dataStart + 1) return FramePieces{};

  uint8_t* descriptor = BytesAt(FrameGif, D, kDescriptorBytes);
  std::memcpy(descriptor, image, kDescriptorBytes);
  // The image stands at 0, 0 of a screen of its own size.
  std::memset(descriptor + 1, 0, 4);
  std::memcpy(BytesAt(FrameGif, 7, 4), descriptor + 5, 4);
  descriptor[9] = static_cast<uint8_t>(packed & ~kLocalTable);

  const int64_t lastInStream = GifBuffer.LBound() + static_cast<int64_t>(GifBuffer.size()) - 1;
  if (int64_t{span.Start} + length - 1 < lastInStream) out.data = picture::ImageData::kTerminated;
  const int64_t head = D - 1 + kDescriptorBytes;
  out.pieces = {picture::BytePiece{FrameGif.data(), static_cast<size_t>(head)},
                picture::BytePiece{image + dataStart, static_cast<size_t>(length - dataStart)},
                picture::BytePiece{kTrailer, 1}};
  return out;
}

}  // namespace anigif
