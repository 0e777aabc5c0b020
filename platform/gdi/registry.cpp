// Handle registry: every live object by address, live counts per kind, stock objects.
#include <unordered_map>

#include "platform/gdi/gdi_objects.h"

namespace gdi {
namespace {

struct Registry {
  std::unordered_map<const void*, GdiObject*> objects;
  LiveCounts live;
};

// Never destroyed: stock objects and late releases stay valid during static teardown.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Gives the address of the field, so Add and Destroy can change the count in place. Both
// dereference the result unchecked: a new kind needs a case here as well as in DeleteTyped.
int* CounterFor(LiveCounts& live, ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Dc:
      return &live.dcs;
    case ObjectKind::Bitmap:
      return &live.bitmaps;
    case ObjectKind::Brush:
      return &live.brushes;
    case ObjectKind::Pen:
      return &live.pens;
    case ObjectKind::Region:
      return &live.regions;
  }
  return nullptr;
}

// The delete goes through the concrete type that kind names, so kind must match the type the
// object was created as and must not change afterwards.
void DeleteTyped(GdiObject* object) {
  switch (object->kind) {
    case ObjectKind::Dc:
      delete static_cast<DcObject*>(object);
      return;
    case ObjectKind::Bitmap:
      delete static_cast<BitmapObject*>(object);
      return;
    case ObjectKind::Brush:
      delete static_cast<BrushObject*>(object);
      return;
    case ObjectKind::Pen:
      delete static_cast<PenObject*>(object);
      return;
    case ObjectKind::Region:
      delete static_cast<RegionObject*>(object);
      return;
  }
}

// Enters the object in the map but leaves the counters alone. With the flag set, Destroy returns
// early, so the object stays registered for the life of the process.
template <typename T>
T* RegisterStock(T* object) {
  object->stock = true;
  TheRegistry().objects[object] = object;
  return object;
}

BrushObject* MakeBrush(bool hollow, COLORREF color) {
  auto* brush = new BrushObject;
  brush->hollow = hollow;
  brush->color = color;
  return RegisterStock(brush);
}

PenObject* MakePen(int style, COLORREF color) {
  auto* pen = new PenObject;
  pen->style = style;
  pen->color = color;
  return RegisterStock(pen);
}

}  // namespace

namespace registry {

// Call once per object: a second call would leave one map entry but raise the count twice.
void Add(GdiObject* object) {
  Registry& r = TheRegistry();
  r.objects[object] = object;
  if (!object->stock) ++*CounterFor(r.live, object->kind);
}

void Destroy(GdiObject* object) {
  if (object == nullptr || object->stock) return;
  Registry& r = TheRegistry();
  // An erase count of 0 means the object was not registered, so it is neither counted down nor
  // deleted. The entry goes before the object does, and kind is read while the object still
  // exists.
  if (r.objects.erase(object) == 0) return;
  --*CounterFor(r.live, object->kind);
  DeleteTyped(object);
}

// Compares the handle only as an address and does not read through it, so an unknown value gives
// nullptr.
GdiObject* Find(const void* handle) {
  if (handle == nullptr) return nullptr;
  Registry& r = TheRegistry();
  auto it = r.objects.find(handle);
  return it == r.objects.end() ? nullptr : it->second;
}

BitmapObject* StockBitmap() {
  static BitmapObject* bitmap = [] {
    auto* b = new BitmapObject;
    b->width = 1;
    b->height = 1;
    b->bitCount = 1;
    // Rows are padded to 32 bits: one pixel of 1 bit takes (1 + 31) / 32 = 1 word, or 4 bytes.
    b->stride = 4;
    b->storage = PixelMemory::Zeroed(1);
    b->bits = reinterpret_cast<uint8_t*>(b->storage.get());
    b->colorCount = 2;
    b->colors[1] = 0xFFFFFF;
    b->quads[1] = RGBQUAD{255, 255, 255, 0};
    return RegisterStock(b);
  }();
  return bitmap;
}

GdiObject* Stock(int index) {
  // The position in the table is the stock index, so the order must stay: 0 is the white brush, 5
  // the hollow one, 8 the null pen, and 9 gives nullptr. All entries are built together on the
  // first call.
  static GdiObject* const stock[] = {
      MakeBrush(false, 0xFFFFFF),   // WHITE_BRUSH
      MakeBrush(false, 0xC0C0C0),   // LTGRAY_BRUSH
      MakeBrush(false, 0x808080),   // GRAY_BRUSH
      MakeBrush(false, 0x404040),   // DKGRAY_BRUSH
      MakeBrush(false, 0x000000),   // BLACK_BRUSH
      MakeBrush(true, 0x000000),    // NULL_BRUSH
      MakePen(PS_SOLID, 0xFFFFFF),  // WHITE_PEN
      MakePen(PS_SOLID, 0x000000),  // BLACK_PEN
      MakePen(PS_NULL, 0x000000),   // NULL_PEN
  };
  if (index < 0 || index >= static_cast<int>(sizeof(stock) / sizeof(stock[0]))) return nullptr;
  return stock[index];
}

}  // namespace registry

// Returns a copy, which later calls to Add and Destroy do not change. Stock objects are not in it.
LiveCounts GetLiveCounts() {
  return TheRegistry().live;
}

HGDIOBJ GetStockObject(int index) {
  return registry::Stock(index);
}

}  // namespace gdi
