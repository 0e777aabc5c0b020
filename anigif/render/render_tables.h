#pragma once
// The colour tables the painter loads into the frame strip: a slot's colours,
// the two-colour mask tables, and the conversion to DIB colour-table entries.
// Pure; entries are 0x00RRGGBB as the colour tables store them.
#include <array>
#include <cstdint>

#include "anigif/surface/records.h"
#include "platform/gdi/gdi.h"

namespace anigif::render {

using StripTable = std::array<int32_t, 256>;

inline constexpr int32_t kMaskWhite = 0x00FFFFFF;

// Number of colours of a slot, 0..256; 0 for a slot the set does not hold.
int32_t SlotColorCount(const ColorTableSet& tables, int32_t slot);

// The slot's colours, zero past its count (all zero for a missing slot).
StripTable SlotColors(const ColorTableSet& tables, int32_t slot);

// All black but white at the transparent index: drawn through it, a frame
// leaves white where it is transparent and black where it covers.
StripTable MaskTable(uint8_t transIndex);

// All black: an opaque frame covers its whole rectangle.
inline StripTable OpaqueMaskTable() {
  return StripTable{};
}

inline gdi::RGBQUAD ToQuad(int32_t rgb) {
  gdi::RGBQUAD q;
  q.rgbBlue = static_cast<uint8_t>(rgb & 0xFF);
  q.rgbGreen = static_cast<uint8_t>((rgb >> 8) & 0xFF);
  q.rgbRed = static_cast<uint8_t>((rgb >> 16) & 0xFF);
  q.rgbReserved = 0;
  return q;
}

}  // namespace anigif::render
