#pragma once
// Decodes a re-packaged frame straight into its place in the 8-bit frame strip:
// the picture loader writes each row of colour indexes where the frame stands,
// with no picture object, no buffer of its own and no colour translation in
// between. The strip then holds exactly what drawing the frame's picture over
// the index colour table would leave there.
#include <cstdint>
#include <span>

#include "anigif/surface/records.h"
#include "platform/base/safe_array.h"
#include "platform/gdi/gdi.h"
#include "platform/picture/gif_first_image.h"

namespace anigif {

// Decodes the first Count bytes of Bytes (a re-packaged frame) into the frame's
// area of the strip, at (frame.Offset, frame.StripY), rows from the top. Returns
// how many rows from the top hold the frame's pixels: frame.Height for a whole
// image, fewer when its data is cut off or breaks part way, 0 when nothing
// decodes or the frame does not lie inside the strip (nothing is written then).
// An index past the frame's colour table lands as 0, as the colour black that
// stands for it in the picture does; all but the frame's transparent index,
// which stays as it is and so stays transparent.
int32_t DecodeFrameIntoStrip(const vb::ByteArray& Bytes, int32_t Count, const gdi::DibView& strip,
                             const GifFrame& frame);

// The same for a frame given as the pieces of frame_pieces.h: an index from
// colourCount up lands as 0, the transparent index excepted.
int32_t DecodeFrameIntoStrip(std::span<const picture::BytePiece> pieces, int colourCount,
                             picture::ImageData data, const gdi::DibView& strip,
                             const GifFrame& frame);

}  // namespace anigif
