#pragma once
// The plain records of a loaded GIF: frame table, image information, colour
// tables, the frame strip and the canvas, and where each image lies in the stream.
#include <cstdint>
#include <vector>

#include "platform/base/runtime_error.h"
#include "platform/gdi/gdi.h"

namespace anigif {

// A dynamic array indexed from 1, as the algorithms over it are written.
// Access outside 1..Count() raises the subscript error (9).
template <typename T>
class OneBasedArray {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  T& operator()(int64_t i) {
    if (i < 1 || i > Count()) vb::RaiseSubscript();
    return items_[static_cast<size_t>(i - 1)];
  }
  const T& operator()(int64_t i) const {
    if (i < 1 || i > Count()) vb::RaiseSubscript();
    return items_[static_cast<size_t>(i - 1)];
  }
  // Sizes to 1..n keeping the contents (new elements value-initialised).
  void ResizePreserve(int32_t n) { items_.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
  void Erase() {
    items_.clear();
    items_.shrink_to_fit();
  }
  std::vector<T>& storage() { return items_; }
  const std::vector<T>& storage() const { return items_; }

 private:
  std::vector<T> items_;
};

struct GifFrame {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Delay = 0;           // milliseconds
  int32_t ColorTableSlot = 0;  // 0 global, n the n-th local table
  int32_t Offset = 0;          // stream position until built, then x in the strip
  int32_t StripY = 0;          // once built, the frame's top row in the strip (rows from the top)
  uint8_t TransIndex = 0;
  uint8_t Transparent = 0;
  uint8_t Disposal = 0;
  bool operator==(const GifFrame&) const = default;
};

struct ImageInfoRec {
  int32_t Width = 0;
  int32_t Height = 0;  // negated while the resize handler changes the extent
  int32_t Loops = 0;
  float ScaleX = 0.0f;
  float ScaleY = 0.0f;
};

// Every colour table of the stream: slot 0 global, slot n the n-th local table.
// Entries(e, s) is colour e of slot s as 0x00RRGGBB; Entries(256, s) its count.
struct ColorTableSet {
  static constexpr int32_t kPerSlot = 257;
  // Slot by use: while parsing, the last slot read; on the control's tables,
  // the slot whose colours the frame strip holds, or kStripColorsStale when
  // the painter must load them again; on the cached copy, 1 while one is held.
  static constexpr int32_t kStripColorsStale = -1;
  int32_t Slot = 0;
  std::vector<int32_t> Entries;  // kPerSlot values per slot, entry index fastest

  int32_t SlotCount() const { return static_cast<int32_t>(Entries.size() / kPerSlot); }
  bool HasSlot(int64_t s) const { return s >= 0 && s < SlotCount(); }
  int32_t& Entry(int64_t e, int64_t s) {
    if (e < 0 || e >= kPerSlot || !HasSlot(s)) vb::RaiseSubscript();
    return Entries[static_cast<size_t>(s * kPerSlot + e)];
  }
  int32_t Entry(int64_t e, int64_t s) const {
    if (e < 0 || e >= kPerSlot || !HasSlot(s)) vb::RaiseSubscript();
    return Entries[static_cast<size_t>(s * kPerSlot + e)];
  }
  const int32_t* SlotData(int64_t s) const { return Entries.data() + s * kPerSlot; }
  // Grows to hold slots 0..slot, keeping what is there.
  void GrowTo(int32_t slot) {
    if (slot + 1 > SlotCount()) Entries.resize(static_cast<size_t>(slot + 1) * kPerSlot, 0);
  }
  void Release() {
    Entries.clear();
    Entries.shrink_to_fit();
  }
};

struct FrameSpan {
  int32_t Length = 0;
  int32_t Start = 0;  // 1-based position of the image separator in GifBuffer
  bool operator==(const FrameSpan&) const = default;
};

// Where a frame stands in the frame strip: x and the top row (rows from the top).
struct StripPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const StripPoint&) const = default;
};

struct FrameStripRec {
  gdi::HDC DC = nullptr;
  gdi::HBITMAP Bitmap = nullptr;
  uint8_t* Bits = nullptr;
  gdi::HGDIOBJ OldBitmap = nullptr;
};

struct CanvasRec {
  gdi::HDC DC = nullptr;
  gdi::HBITMAP Bitmap = nullptr;
  uint8_t* Bits = nullptr;
  gdi::HGDIOBJ OldBitmap = nullptr;
  gdi::HBITMAP MaskBitmap = nullptr;
  uint8_t* MaskBits = nullptr;
};

}  // namespace anigif
