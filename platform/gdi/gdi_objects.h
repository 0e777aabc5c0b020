#pragma once
// The objects behind the handles, and the registry that validates handles.
// Objects are plain (non-polymorphic) so that a handle is only ever looked up
// as an address and never dereferenced before the registry vouches for it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/gdi/pixel_memory.h"

namespace gdi {

class HalftoneCache;

enum class ObjectKind : uint8_t { Dc, Bitmap, Brush, Pen, Region };

struct GdiObject {
  explicit GdiObject(ObjectKind k) : kind(k) {}
  ObjectKind kind;
  bool stock = false;
  int selections = 0;  // how many DCs have this object selected
};

// Colours inside the module are 0x00RRGGBB: the 32-bit view of a colour-table
// entry, which is also the value of a B,G,R,X pixel with X = 0.
using Rgb = uint32_t;
inline Rgb RgbOf(const RGBQUAD& q) {
  return (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}
inline Rgb RgbFromColorref(COLORREF c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(ObjectKind::Bitmap) {}
  int width = 0;
  int height = 0;  // positive
  int bitCount = 0;
  bool topDown = false;
  size_t stride = 0;
  PixelMemory storage;  // word storage keeps 32-bit rows aligned
  uint8_t* bits = nullptr;
  int colorCount = 0;       // entries of the colour table (1- and 8-bit only)
  Rgb colors[256] = {};     // entries past colorCount stay 0
  RGBQUAD quads[256] = {};  // the table as it was given, reserved bytes included
  DcObject* selectedInto = nullptr;
  DcObject* twinOf = nullptr;  // the DC whose drawing this bitmap receives too
  // Stretches from this bitmap (shared_ptr: the type stays opaque here).
  std::shared_ptr<HalftoneCache> halftoneCache;

  uint8_t* Row(int y) const {  // y counted from the top of the picture
    const int memoryRow = topDown ? y : height - 1 - y;
    return bits + static_cast<size_t>(memoryRow) * stride;
  }
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(ObjectKind::Brush) {}
  bool hollow = false;
  COLORREF color = 0;
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(ObjectKind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(ObjectKind::Region) {}
  RECT box;
  int ellipseWidth = 0;
  int ellipseHeight = 0;
};

struct DcObject : GdiObject {
  DcObject() : GdiObject(ObjectKind::Dc) {}
  bool screen = false;
  BitmapObject* bitmap = nullptr;
  BrushObject* brush = nullptr;
  PenObject* pen = nullptr;
  int stretchMode = BLACKONWHITE;
  POINT brushOrigin;
  BitmapObject* twin = nullptr;  // SetDrawingTwin's bitmap; its twinOf is this DC
};

// The bitmap every drawing call on dc also draws into, while it has the size
// and depth of the bitmap selected in dc; nullptr otherwise.
BitmapObject* DrawingTwin(const DcObject& dc);

namespace registry {

// Takes ownership of a new object and counts it as live.
void Add(GdiObject* object);
// Destroys a registered, non-stock object.
void Destroy(GdiObject* object);
// The registered object at this address, or nullptr for an unknown handle.
GdiObject* Find(const void* handle);

template <typename T>
T* FindAs(const void* handle, ObjectKind kind) {
  GdiObject* object = Find(handle);
  return object != nullptr && object->kind == kind ? static_cast<T*>(object) : nullptr;
}
inline DcObject* FindDc(const void* h) {
  return FindAs<DcObject>(h, ObjectKind::Dc);
}
inline BitmapObject* FindBitmap(const void* h) {
  return FindAs<BitmapObject>(h, ObjectKind::Bitmap);
}
inline BrushObject* FindBrush(const void* h) {
  return FindAs<BrushObject>(h, ObjectKind::Brush);
}
inline PenObject* FindPen(const void* h) {
  return FindAs<PenObject>(h, ObjectKind::Pen);
}
inline RegionObject* FindRegion(const void* h) {
  return FindAs<RegionObject>(h, ObjectKind::Region);
}

// Stock objects: created once, registered, never counted or destroyed.
BitmapObject* StockBitmap();
GdiObject* Stock(int index);

}  // namespace registry
}  // namespace gdi
