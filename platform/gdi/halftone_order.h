#pragma once
// Which axis the general area-averaging stretch filters first. Its sums are
// exact integers (12-bit weights, at most 255 << 24 per channel) rounded once at
// the end, so both orders give the same pixels; only the work differs. Filtering
// rows first touches every source row used at destination width, filtering
// columns first every destination row's taps at source width: a tall, narrow
// source costs far less columns first, and a shape and its transpose cost the
// same once each takes its cheaper order.
#include <cstdint>

#include "platform/gdi/halftone_taps.h"

namespace gdi {

enum class HalftoneOrder : uint8_t { RowsFirst, ColumnsFirst };

// Estimated multiply-adds (and pixel reads) of each order over the taps of a
// stretch. A pure function, so the choice can be tested on its own.
struct HalftoneCost {
  double rowsFirst = 0, columnsFirst = 0;
};
HalftoneCost EstimateHalftoneCost(const Taps& tx, const Taps& ty);
HalftoneOrder CheaperHalftoneOrder(const Taps& tx, const Taps& ty);

}  // namespace gdi
