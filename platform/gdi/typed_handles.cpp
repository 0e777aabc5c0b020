// Typed-handle forms of SelectObject and DeleteObject.
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_objects.h"

namespace gdi {

HGDIOBJ ToGdiObject(HBITMAP bitmap) {
  return bitmap;
}
HGDIOBJ ToGdiObject(HBRUSH brush) {
  return brush;
}
HGDIOBJ ToGdiObject(HPEN pen) {
  return pen;
}
HGDIOBJ ToGdiObject(HRGN region) {
  return region;
}

// The conversion selects the HGDIOBJ overload. Passing the bitmap itself would match this function
// again and recurse without end; the same holds for the other forms below.
HGDIOBJ SelectObject(HDC dc, HBITMAP bitmap) {
  return SelectObject(dc, ToGdiObject(bitmap));
}
HGDIOBJ SelectObject(HDC dc, HBRUSH brush) {
  return SelectObject(dc, ToGdiObject(brush));
}
HGDIOBJ SelectObject(HDC dc, HPEN pen) {
  return SelectObject(dc, ToGdiObject(pen));
}
BOOL DeleteObject(HBITMAP bitmap) {
  return DeleteObject(ToGdiObject(bitmap));
}
BOOL DeleteObject(HBRUSH brush) {
  return DeleteObject(ToGdiObject(brush));
}
BOOL DeleteObject(HPEN pen) {
  return DeleteObject(ToGdiObject(pen));
}
// Regions go through the same untyped DeleteObject as the other kinds, so its result is passed
// back unchanged.
BOOL DeleteObject(HRGN region) {
  return DeleteObject(ToGdiObject(region));
}

}  // namespace gdi
