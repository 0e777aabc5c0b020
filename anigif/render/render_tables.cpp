/*
 * Builds the 256-entry tables for drawing strip pixels in a slot's colours or as a transparency
 * mask.
 */
#include "anigif/render/render_tables.h"

#include <algorithm>

namespace anigif::render {

int32_t SlotColorCount(const ColorTableSet& tables, int32_t slot) {
  if (!tables.HasSlot(slot)) return 0;
  // The clamp keeps the copy in SlotColors within its 256 entries, whatever count is stored.
  return std::clamp(tables.Entry(256, slot), 0, 256);
}

StripTable SlotColors(const ColorTableSet& tables, int32_t slot) {
  StripTable out{};
  const int32_t count = SlotColorCount(tables, slot);
  if (count == 0) return out;
  const int32_t* data = tables.SlotData(slot);
  std::copy(data, data + count, out.begin());
  return out;
}

StripTable MaskTable(uint8_t transIndex) {
  StripTable out{};
  out[transIndex] = kMaskWhite;
  return out;
}

}  // namespace anigif::render
