#pragma once
// What the picture loader reads of one frame while the frames are built: the
// frame's re-packaged GIF (frame_gif.h) with its colour tables left out. A
// frame decoded straight into the strip gives its indexes as the data holds
// them whatever colours a table gives them, so the loader is given a
// two-colour global table and the image without its local table, is told how
// many colours the re-packaged frame's table would have had, and reads the
// frame's data where it lies in the stream, without a copy.
#include <array>
#include <cstdint>

#include "anigif/surface/records.h"
#include "platform/base/safe_array.h"
#include "platform/picture/gif_first_image.h"

namespace anigif {

// The size of FrameGif that both writers below need.
inline constexpr int32_t kFramePiecesHeadBytes = 37;

// Positions 1-19 of FrameGif: the stream's first 13 bytes with the signature in
// its canonical letter case and position 11 saying "a global table of two
// colours", then those two colours. Raises the subscript error (9) when either
// array is too short.
void WriteFramePiecesHeader(const vb::ByteArray& GifBuffer, vb::ByteArray& FrameGif);

struct FramePieces {
  // One after the other: FrameGif from position 1 up to the image's data, the
  // image's data where it lies in GifBuffer, the trailer. They point into both
  // arrays, which must stay as they are while the pieces are read.
  std::array<picture::BytePiece, 3> pieces{};
  // Entries of the table that colours the re-packaged frame: its local
  // table's, else the index palette's 256.
  int colourCount = 256;
  // The span ends before the stream does, so the parser found the data's
  // terminator: only the last frame's data can be cut off.
  picture::ImageData data = picture::ImageData::kMayBeCutOff;
};

// Positions 20 on: the frame's graphic control extension without its
// transparency flag, if it has one, and its image descriptor at 0, 0 without
// the local-table flag; positions 7-10 become the image's size. A span too
// short to hold the descriptor, its local table and the code size gives no
// pieces (nothing decodes from it, as from the re-packaged frame). Raises the
// subscript error (9) when a byte it needs lies outside GifBuffer or FrameGif.
FramePieces WriteFramePieces(const vb::ByteArray& GifBuffer, const GifFrame& frame,
                             const FrameSpan& span, vb::ByteArray& FrameGif);

}  // namespace anigif
