#include "anigif/palette/palette_tables.h"

#include <algorithm>

namespace anigif::palette {
namespace {

constexpr int32_t kCountEntry = 256;  // Entries(256, s): the number of colours of slot s

// The slot's colour count, or -1 when the slot does not exist or its count is
// no count a table can have.
int32_t ColorCount(const ColorTableSet& tables, int32_t slot) {
  if (!tables.HasSlot(slot)) return -1;
  const int32_t n = tables.Entry(kCountEntry, slot);
  return n >= 0 && n <= 256 ? n : -1;
}

}  // namespace

int32_t SelectSlot(const OneBasedArray<GifFrame>& frames, int32_t frameIndex) {
  if (frameIndex == 0) return 0;
  if (frameIndex < 0 || frameIndex > frames.Count()) return kNoSlot;
  const int32_t t = frames(frameIndex).ColorTableSlot;
  return t != 0 ? t : kNoSlot;
}

vb::LongArray ReadSlotColors(const ColorTableSet& tables, int32_t slot) {
  const int32_t n = ColorCount(tables, slot);
  if (n < 1) vb::RaiseSubscript();
  const int32_t* colors = tables.SlotData(slot);
  return vb::LongArray::FromBytes(0, colors, static_cast<size_t>(n));
}

bool WriteSlotColors(ColorTableSet& tables, int32_t slot, const vb::LongArray& entries) {
  if (!entries.HasStorage() || entries.Dimensions() < 1) return false;
  const int32_t n = ColorCount(tables, slot);
  if (n < 0) return false;
  const int64_t held = int64_t{entries.UBound(1)} - entries.LBound(1) + 1;
  if (held < n || entries.size() < static_cast<size_t>(n)) return false;
  std::copy_n(entries.data(), n,
              tables.Entries.begin() + static_cast<ptrdiff_t>(slot) * ColorTableSet::kPerSlot);
  return true;
}

}  // namespace anigif::palette
