#pragma once
// How large `anigif play` shows an animation: a whole zoom, so that every
// image pixel becomes a square of screen pixels.

namespace anigif_play {

// A window's shorter side is at least this many pixels at the automatic zoom.
inline constexpr int kMinShortSide = 256;
// No side of the window grows past this (the control's surface is that large).
inline constexpr int kMaxSide = 4096;
// The largest zoom --zoom accepts.
inline constexpr int kMaxZoom = 64;

// The zoom for a width x height animation. requested > 0 (from --zoom) is
// taken as it is; 0 picks the smallest whole zoom that makes the shorter side
// at least kMinShortSide pixels, but none that puts the longer side past
// kMaxSide (then the largest that fits, and at least 1). Sizes below 1 count
// as 1.
int PlayZoom(int width, int height, int requested);

}  // namespace anigif_play
