#pragma once
// Which drawing surfaces a parsed animation needs: the frame strip's size and
// where each frame stands in it (the packed layout), and whether the painter composes on a canvas,
// with or without a transparency mask. Pure; sizes are summed in 64 bits, and a surface above the
// DIB byte budget, or a frame the picture loader would refuse, is reported as not fitting rather
// than attempted: a frame that is entered is one that decodes.
#include <cstdint>
#include <vector>

#include "anigif/surface/records.h"

namespace anigif {

struct SurfacePlan {
  int32_t StripWidth = 0;  // at least 1: frames of width 0 still get a strip
  int32_t StripHeight = 0;
  std::vector<StripPoint> Places;  // frame i (1-based) stands at Places[i - 1]
  bool Canvas = false;
  bool NeedMask = false;            // the canvas's 1-bit mask
  bool NeedMaskColorTable = false;  // some frame is transparent, or the mask is needed
  int32_t MaxLength = 0;            // the largest image span
  bool Fits = true;                 // false: a surface that cannot or should not be made
};

// The survey and the choice of surfaces for frames 1..n. singleFrameStrip is
// true in design mode, where only frame 1 is built. imageWidth and imageHeight
// are the logical size (the canvas size).
SurfacePlan PlanSurfaces(const OneBasedArray<GifFrame>& Frames,
                         const OneBasedArray<FrameSpan>& FrameSpans, bool singleFrameStrip,
                         int32_t imageWidth, int32_t imageHeight);

// Whether frame 1 leaves part of the canvas open: it is transparent, or it
// does not cover the logical size. Such a canvas needs its mask.
bool FirstFrameLeavesCanvasOpen(const GifFrame& first, int32_t imageWidth, int32_t imageHeight);

// Pixel bytes of a DIB of that size, in 64 bits (0 for a size below 1).
uint64_t DibBytes(int bitCount, int64_t width, int64_t height);

}  // namespace anigif
