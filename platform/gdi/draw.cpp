// Brushes, pens, rectangle fills and outlines.
#include <algorithm>
#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_convert.h"

namespace gdi {
namespace {

// Fills [left, right) x [top, bottom) of b with one pixel value, clipped to b.
void FillArea(BitmapObject& b, int left, int top, int right, int bottom, uint32_t value) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, b.width);
  bottom = std::min(bottom, b.height);
  if (left >= right || top >= bottom) return;
  const std::vector<uint32_t> values(static_cast<size_t>(right - left), value);
  for (int y = top; y < bottom; ++y) {
    WriteRow(b.bitCount, b.Row(y), left, right - left, values.data(), Rop::Copy);
  }
}

void PlotClipped(BitmapObject& b, int x, int y, uint32_t value) {
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
  StorePixel(b.bitCount, b.Row(y), x, value);
}

// Whether the n-th pixel along an outline is drawn for a pen style.
bool PenDraws(int style, long n) {
  switch (style) {
    case PS_DOT:
      return n % 2 == 0;  // one pixel on, one off
    case PS_DASH:
      return n % 8 < 6;  // six on, two off
    default:
      return true;
  }
}

// The outline of [left, right) x [top, bottom), walked clockwise from the
// top-left pixel so a pattern runs on continuously around the corners.
void DrawOutline(BitmapObject& b, const PenObject& pen, int left, int top, int right, int bottom) {
  const uint32_t value = PixelValueOf(b, RgbFromColorref(pen.color));
  long n = 0;
  const auto plot = [&](int x, int y) {
    if (PenDraws(pen.style, n++)) PlotClipped(b, x, y, value);
  };
  const int r = right - 1, btm = bottom - 1;
  for (int x = left; x <= r; ++x) plot(x, top);
  for (int y = top + 1; y <= btm; ++y) plot(r, y);
  if (btm > top) {
    for (int x = r - 1; x >= left; --x) plot(x, btm);
  }
  if (r > left) {
    for (int y = btm - 1; y > top; --y) plot(left, y);
  }
}

BrushObject* NewBrush(bool hollow, COLORREF color) {
  auto* brush = new BrushObject;
  brush->hollow = hollow;
  brush->color = color & 0xFFFFFFu;
  registry::Add(brush);
  return brush;
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF color) {
  return NewBrush(false, color);
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) return nullptr;
  auto* pen = new PenObject;
  pen->style = style;
  pen->width = std::max(width, 1);
  pen->color = color & 0xFFFFFFu;
  registry::Add(pen);
  return pen;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  DcObject* dc = registry::FindDc(handle);
  BrushObject* brush = registry::FindBrush(brushHandle);
  if (dc == nullptr || brush == nullptr || rect == nullptr) return 0;
  if (!brush->hollow) {
    BitmapObject& b = *dc->bitmap;
    FillArea(b, rect->left, rect->top, rect->right, rect->bottom,
             PixelValueOf(b, RgbFromColorref(brush->color)));
  }
  return 1;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE_;
  *rect = RECT{left, top, right, bottom};
  return TRUE_;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  DcObject* dc = registry::FindDc(handle);
  if (dc == nullptr) return FALSE_;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return TRUE_;
  BitmapObject& b = *dc->bitmap;
  const PenObject& pen = *dc->pen;
  const bool outlined = pen.style != PS_NULL;
  // The pen's width goes inwards, so the figure never grows past its rectangle.
  // Without an outline the brush covers the rectangle less its right column and
  // bottom row, as the system's figures do.
  const int inset = outlined ? std::min(pen.width, std::max(right - left, bottom - top)) : 0;
  if (!dc->brush->hollow) {
    const uint32_t value = PixelValueOf(b, RgbFromColorref(dc->brush->color));
    if (outlined) {
      FillArea(b, left + inset, top + inset, right - inset, bottom - inset, value);
    } else {
      FillArea(b, left, top, right - 1, bottom - 1, value);
    }
  }
  for (int ring = 0; outlined && ring < inset; ++ring) {
    if (right - left - 2 * ring < 1 || bottom - top - 2 * ring < 1) break;
    DrawOutline(b, pen, left + ring, top + ring, right - ring, bottom - ring);
  }
  return TRUE_;
}

DWORD GetSysColor(int index) {
  // The standard scheme, as 0x00BBGGRR.
  static constexpr DWORD kColours[] = {
      0x00C8D0D4,  // 0 scroll bar
      0x00A56E3A,  // 1 desktop
      0x006A240A,  // 2 active caption
      0x00808080,  // 3 inactive caption
      0x00C8D0D4,  // 4 menu
      0x00FFFFFF,  // 5 window
      0x00000000,  // 6 window frame
      0x00000000,  // 7 menu text
      0x00000000,  // 8 window text
      0x00FFFFFF,  // 9 caption text
      0x00C8D0D4,  // 10 active border
      0x00C8D0D4,  // 11 inactive border
      0x00808080,  // 12 application workspace
      0x006A240A,  // 13 highlight
      0x00FFFFFF,  // 14 highlight text
      0x00C8D0D4,  // 15 button face
      0x00808080,  // 16 button shadow
      0x00808080,  // 17 grey text
      0x00000000,  // 18 button text
      0x00C8D0D4,  // 19 inactive caption text
      0x00FFFFFF,  // 20 button highlight
      0x00404040,  // 21 3-D dark shadow
      0x00C8D0D4,  // 22 3-D light
      0x00000000,  // 23 tooltip text
      0x00E1FFFF,  // 24 tooltip background
      0x00B5B5B5,  // 25 (unnamed)
      0x00800000,  // 26 hot-tracked item
      0x00F0CAA6,  // 27 active caption gradient
      0x00C0C0C0,  // 28 inactive caption gradient
      0x006A240A,  // 29 menu highlight
      0x00C8D0D4,  // 30 menu bar
  };
  if (index < 0 || index >= static_cast<int>(sizeof(kColours) / sizeof(kColours[0]))) return 0;
  return kColours[index];
}

}  // namespace gdi
