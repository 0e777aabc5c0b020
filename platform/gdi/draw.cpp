// Brushes, pens, rectangle fills and outlines.
#include <algorithm>
#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_convert.h"

namespace gdi {
namespace {

// Coordinates are widened to 64 bits so that rectangles near the int range
// neither overflow nor make the clipped loops walk more than the bitmap.

// Fills [left, right) x [top, bottom) of b with one pixel value, clipped to b.
void FillArea(BitmapObject& b, int64_t left, int64_t top, int64_t right, int64_t bottom,
              uint32_t value) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, b.width);
  bottom = std::min<int64_t>(bottom, b.height);
  if (left >= right || top >= bottom) return;
  const int count = static_cast<int>(right - left);
  const std::vector<uint32_t> values(static_cast<size_t>(count), value);
  for (int64_t y = top; y < bottom; ++y) {
    WriteRow(b.bitCount, b.Row(static_cast<int>(y)), static_cast<int>(left), count, values.data(),
             Rop::Copy);
  }
}

// Whether the n-th pixel along an outline is drawn for a pen style.
bool PenDraws(int style, int64_t n) {
  switch (style) {
    case PS_DOT:
      return n % 2 == 0;  // one pixel on, one off
    case PS_DASH:
      return n % 8 < 6;  // six on, two off
    default:
      return true;
  }
}

// One straight run of the outline: pixels at (x0 + dx * i, y0 + dy * i) for
// i < length, the first being pixel number n0 along the outline. Only the part
// inside the bitmap is visited.
void DrawRun(BitmapObject& b, int style, uint32_t value, int64_t n0, int64_t x0, int64_t y0, int dx,
             int dy, int64_t length) {
  if (length <= 0) return;
  int64_t first = 0, end = length;
  const auto clip = [&](int64_t start, int step, int64_t limit) {
    if (step == 0) {
      if (start < 0 || start >= limit) end = first;  // the whole run is outside
      return;
    }
    // start + step * i in [0, limit)
    int64_t lo = step > 0 ? -start : start - limit + 1;
    int64_t hi = step > 0 ? limit - start : start + 1;
    first = std::max(first, lo);
    end = std::min(end, hi);
  };
  clip(x0, dx, b.width);
  clip(y0, dy, b.height);
  for (int64_t i = first; i < end; ++i) {
    if (!PenDraws(style, n0 + i)) continue;
    StorePixel(b.bitCount, b.Row(static_cast<int>(y0 + dy * i)), static_cast<int>(x0 + dx * i),
               value);
  }
}

// The outline of [left, right) x [top, bottom), walked clockwise from the
// top-left pixel so that a pattern runs on continuously around the corners.
void DrawOutline(BitmapObject& b, const PenObject& pen, int64_t left, int64_t top, int64_t right,
                 int64_t bottom) {
  const uint32_t value = PixelValueOf(b, RgbFromColorref(pen.color));
  const int64_t w = right - left, h = bottom - top;
  const int64_t r = right - 1, btm = bottom - 1;
  DrawRun(b, pen.style, value, 0, left, top, 1, 0, w);
  DrawRun(b, pen.style, value, w, r, top + 1, 0, 1, h - 1);
  if (h > 1) DrawRun(b, pen.style, value, w + h - 1, r - 1, btm, -1, 0, w - 1);
  if (w > 1) DrawRun(b, pen.style, value, 2 * w + h - 2, left, btm - 1, 0, -1, h - 2);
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
    for (BitmapObject* b : {dc->bitmap, DrawingTwin(*dc)}) {
      if (b == nullptr) continue;
      FillArea(*b, rect->left, rect->top, rect->right, rect->bottom,
               PixelValueOf(*b, RgbFromColorref(brush->color)));
    }
  }
  return 1;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE_;
  *rect = RECT{left, top, right, bottom};
  return TRUE_;
}

namespace {
void DrawRectangle(BitmapObject& b, const DcObject& dc, int64_t left, int64_t top, int64_t right,
                   int64_t bottom) {
  const PenObject& pen = *dc.pen;
  const bool outlined = pen.style != PS_NULL;
  // The pen's width goes inwards, so the figure never grows past its rectangle.
  // Without an outline the brush covers the rectangle less its right column and
  // bottom row, as the system's figures do.
  const int64_t inset =
      outlined ? std::min<int64_t>(pen.width, std::max(right - left, bottom - top)) : 0;
  if (!dc.brush->hollow) {
    const uint32_t value = PixelValueOf(b, RgbFromColorref(dc.brush->color));
    if (outlined) {
      FillArea(b, left + inset, top + inset, right - inset, bottom - inset, value);
    } else {
      FillArea(b, left, top, right - 1, bottom - 1, value);
    }
  }
  if (!outlined) return;
  if (inset == 1) {
    DrawOutline(b, pen, left, top, right, bottom);
  } else {
    // Wide pens draw solid, as the system's do: the frame between the rectangle
    // and the rectangle moved in by the width.
    const uint32_t value = PixelValueOf(b, RgbFromColorref(pen.color));
    const int64_t innerTop = std::min(top + inset, bottom),
                  innerBottom = std::max(bottom - inset, innerTop);
    FillArea(b, left, top, right, innerTop, value);
    FillArea(b, left, innerBottom, right, bottom, value);
    FillArea(b, left, innerTop, std::min(left + inset, right), innerBottom, value);
    FillArea(b, std::max(right - inset, left), innerTop, right, innerBottom, value);
  }
}
}  // namespace

BOOL Rectangle(HDC handle, int leftIn, int topIn, int rightIn, int bottomIn) {
  DcObject* dc = registry::FindDc(handle);
  if (dc == nullptr) return FALSE_;
  int64_t left = std::min(leftIn, rightIn), right = std::max(leftIn, rightIn);
  int64_t top = std::min(topIn, bottomIn), bottom = std::max(topIn, bottomIn);
  if (right - left < 1 || bottom - top < 1) return TRUE_;
  for (BitmapObject* b : {dc->bitmap, DrawingTwin(*dc)}) {
    if (b != nullptr) DrawRectangle(*b, *dc, left, top, right, bottom);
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
