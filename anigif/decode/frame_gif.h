#pragma once
// One frame of the stream re-packaged as a stand-alone single-image GIF for the
// picture loader: the stream's header with the index palette as its global
// table, the frame's graphic control extension without its transparency flag,
// and the frame's image placed at 0, 0 with any local table replaced by the
// index palette. Every decoded pixel then carries its own colour index.
#include <array>
#include <cstdint>
#include <vector>

#include "anigif/surface/records.h"
#include "platform/base/safe_array.h"

namespace anigif {

// Bytes that FrameGif needs besides the largest image span.
inline constexpr int32_t kFrameGifExtraBytes = 790;
// Where the graphic control extension, and without one the image, begins.
inline constexpr int32_t kFrameGifBodyStart = 782;
inline constexpr int32_t kFrameGifControlBytes = 8;

// Colour i is red 0, green 0, blue i, in GIF colour-table form (768 bytes).
const std::array<uint8_t, 768>& IndexPalette();

// Positions 1-781 of FrameGif (indexed from 1): the stream's first 13 bytes with
// the signature in its canonical letter case ("GIF87a" or "GIF89a") and
// position 11 OR 0x87 (a 256-entry global table), then the index palette.
// Raises the subscript error (9) when either array is too short.
void WriteFrameGifHeader(const vb::ByteArray& GifBuffer, vb::ByteArray& FrameGif);

// Positions 782 on: the frame (Offset still its stream position) with `span`
// of GifBuffer, and the trailer. Returns E, the position of the trailer and the
// length of the re-packaged GIF. Raises the subscript error (9) when a byte it
// needs lies outside GifBuffer or FrameGif.
int32_t WriteFrameGifImage(const vb::ByteArray& GifBuffer, const GifFrame& frame,
                           const FrameSpan& span, vb::ByteArray& FrameGif);

// The whole re-packaged GIF of one frame, as its E bytes.
std::vector<uint8_t> RepackageFrame(const vb::ByteArray& GifBuffer, const GifFrame& frame,
                                    const FrameSpan& span);

}  // namespace anigif
