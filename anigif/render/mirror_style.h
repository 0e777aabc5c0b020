#pragma once
// The bits of the Mirrored value. The property and the stored "Mirror" key keep
// the plain number: a style of two flip bits, plus, on the control only, the
// first-frame marker.
#include <cstdint>

namespace anigif::render {

inline constexpr int32_t kFlipHorizontal = 1;
inline constexpr int32_t kFlipVertical = 2;
inline constexpr int32_t kMirrorStyleBits = kFlipHorizontal | kFlipVertical;

// Set between frame 1 and the deferred build of frames 2 and up: frame 1
// already stands at the style, the frames still to be built do not.
inline constexpr int32_t kFirstFrameMirrored = 0x20;

// The value without the first-frame marker, which is build state, not style.
constexpr int32_t WithoutFirstFrameMarker(int32_t mirrored) {
  return mirrored & ~kFirstFrameMirrored;
}

}  // namespace anigif::render
