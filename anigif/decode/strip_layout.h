#pragma once
// Where each frame stands in the frame strip. Frames are packed on shelves
// (rows of frames, tallest first), so the strip's area stays close to the sum
// of the frames' areas instead of every frame side by side at the height of the
// tallest; that side-by-side layout is itself a candidate, so no set of frames
// ever gets a larger strip from the packing. Pure.
#include <cstdint>
#include <vector>

namespace anigif {

struct StripFrameSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

// A frame's top-left corner in the strip, rows counted from the top.
struct StripPlace {
  int64_t X = 0;
  int64_t Y = 0;
  bool operator==(const StripPlace&) const = default;
};

struct StripLayout {
  int64_t Width = 0;  // at least 1
  int64_t Height = 0;
  std::vector<StripPlace> Places;  // one per frame, in frame order
};

// Every frame side by side in frame order, at the height of the tallest.
StripLayout SideBySideLayout(const std::vector<StripFrameSize>& frames);

// The packed layout. Frames without area stand at (0, 0): they hold no pixel.
// Frames never overlap and all lie inside Width x Height; the strip's 8-bit DIB
// bytes and its area are never above those of SideBySideLayout, which is kept
// when packing saves nothing.
StripLayout PackStripLayout(const std::vector<StripFrameSize>& frames);

// Bytes of an 8-bit DIB of the layout's size (rows padded to 4 bytes).
uint64_t StripLayoutBytes(const StripLayout& layout);

}  // namespace anigif
