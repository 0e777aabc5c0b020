#pragma once
// How much of a parsed animation can be built: its frames up to the first one
// that the drawing surfaces cannot take. Past that frame the animation is
// taken as ending, so one frame too large for the strip, or one that would
// make the canvas too large, costs the frames from it on rather than the
// whole file. Pure.
#include <cstdint>

#include "anigif/decode/gif_parser.h"
#include "anigif/surface/records.h"

namespace anigif {

// The number of leading frames whose surfaces fit (surface_plan.h): the strip
// that holds them all and, when they need one, a canvas of the logical size
// that they alone give. 0 when frame 1 on its own does not fit.
int32_t BuildableFrameCount(const OneBasedArray<GifFrame>& Frames,
                            const OneBasedArray<FrameSpan>& FrameSpans);

// The stream parsed as a load takes it: when a frame cannot be built, `out` is
// what the stream gives if it ends before that frame (its frame table, colour
// tables, logical size and loop count). Returns the frames kept; 0 when the
// stream is refused or its first frame cannot be built, and `out` then holds
// what the whole parse stored.
int32_t ParseBuildableGif(const vb::ByteArray& gifBuffer, ParsedGif& out);

}  // namespace anigif
