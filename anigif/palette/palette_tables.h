#pragma once
// Reading and replacing one colour table of a loaded GIF, for the palette
// methods. Pure functions over the frame table and the colour-table set.
#include <cstdint>

#include "anigif/surface/records.h"
#include "platform/base/safe_array.h"

namespace anigif::palette {

inline constexpr int32_t kNoSlot = -1;

// The slot a FrameIndex names: 0 the global table; 1..frame count the frame's
// own table, when it has one. kNoSlot otherwise (a negative index, a frame that
// uses the global table, an index past the last frame).
int32_t SelectSlot(const OneBasedArray<GifFrame>& frames, int32_t frameIndex);

// The colours of `slot` as a new array with the indexes 0..n-1. Raises the
// subscript error (9) when the slot does not exist or holds no colours (a
// stream without a global table): the result cannot be sized.
vb::LongArray ReadSlotColors(const ColorTableSet& tables, int32_t slot);

// Copies the first n elements of `entries` (from its lower bound on, in storage
// order) over colours 0..n-1 of `slot`, n being the slot's colour count; values
// are stored as given, bits 24 to 31 included, and the count stays. False,
// changing nothing, when the slot does not exist, when `entries` has no
// dimensions, or when it holds fewer than n elements. Raises nothing.
bool WriteSlotColors(ColorTableSet& tables, int32_t slot, const vb::LongArray& entries);

}  // namespace anigif::palette
