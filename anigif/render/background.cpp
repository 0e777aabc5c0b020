// The solid background: its colour, the fill, and the two properties.
#include "anigif/render/background.h"

#include "anigif/surface/ucAniGIF.h"

namespace anigif {

gdi::COLORREF BackgroundColorRef(int32_t SolidBkgColor) {
  if (SolidBkgColor < 0) return gdi::GetSysColor(SolidBkgColor & 0xFF);
  return static_cast<gdi::COLORREF>(SolidBkgColor);
}

void FillBackground(gdi::HDC T, int32_t SolidBkgColor, const DrawRect& r) {
  gdi::HBRUSH brush = gdi::CreateSolidBrush(BackgroundColorRef(SolidBkgColor));
  if (brush == nullptr) return;
  gdi::RECT rect;
  gdi::SetRect(&rect, r.x, r.y, r.x + r.cx, r.y + r.cy);
  gdi::FillRect(T, &rect, brush);
  gdi::DeleteObject(brush);
}

int32_t ucAniGIF::SolidBkgColor() const {
  return solidBkgColor_;
}

void ucAniGIF::SolidBkgColor(int32_t Color) {
  solidBkgColor_ = Color;
  // At run time the new colour shows from the next paint on.
  if (solidBkgColorUsed_ && !UserMode()) Refresh();
}

bool ucAniGIF::SolidBkgColorUsed() const {
  return solidBkgColorUsed_;
}

void ucAniGIF::SolidBkgColorUsed(bool IgnoreTransparency) {
  solidBkgColorUsed_ = IgnoreTransparency;
  if (!UserMode()) Refresh();
}

}  // namespace anigif
