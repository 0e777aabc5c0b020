// Typed-handle forms of SelectObject and DeleteObject.
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_objects.h"

namespace gdi {

HGDIOBJ AsObject(HBITMAP bitmap) {
  return bitmap;
}
HGDIOBJ AsObject(HBRUSH brush) {
  return brush;
}
HGDIOBJ AsObject(HPEN pen) {
  return pen;
}
HGDIOBJ AsObject(HRGN region) {
  return region;
}

HGDIOBJ SelectObject(HDC dc, HBITMAP bitmap) {
  return SelectObject(dc, AsObject(bitmap));
}
HGDIOBJ SelectObject(HDC dc, HBRUSH brush) {
  return SelectObject(dc, AsObject(brush));
}
HGDIOBJ SelectObject(HDC dc, HPEN pen) {
  return SelectObject(dc, AsObject(pen));
}
BOOL DeleteObject(HBITMAP bitmap) {
  return DeleteObject(AsObject(bitmap));
}
BOOL DeleteObject(HBRUSH brush) {
  return DeleteObject(AsObject(brush));
}
BOOL DeleteObject(HPEN pen) {
  return DeleteObject(AsObject(pen));
}
BOOL DeleteObject(HRGN region) {
  return DeleteObject(AsObject(region));
}

}  // namespace gdi
