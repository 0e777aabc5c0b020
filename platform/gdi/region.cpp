// Rounded-rectangle regions.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/gdi_objects.h"

namespace gdi {
namespace {

constexpr int kNullRegion = 1;
constexpr int kSimpleRegion = 2;
constexpr int kComplexRegion = 3;

bool Rounded(const RegionObject& r) {
  return r.ellipseWidth > 1 && r.ellipseHeight > 1;
}

// Whether the pixel centre (x + 0.5, y + 0.5) lies inside a corner ellipse
// quadrant whose centre is (cx, cy) in doubled units.
bool InsideEllipse(long x2, long y2, long cx2, long cy2, long w, long h) {
  // ((x - cx) / (w / 2))^2 + ((y - cy) / (h / 2))^2 <= 1, in doubled coordinates.
  const double dx = static_cast<double>(x2 - cx2) / static_cast<double>(w);
  const double dy = static_cast<double>(y2 - cy2) / static_cast<double>(h);
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight) {
  auto* region = new RegionObject;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  region->box = RECT{left, top, right, bottom};
  // The corner ellipse cannot be larger than the rectangle.
  region->ellipseWidth = static_cast<int>(
      std::min<long>(std::labs(static_cast<long>(ellipseWidth)), static_cast<long>(right) - left));
  region->ellipseHeight = static_cast<int>(
      std::min<long>(std::labs(static_cast<long>(ellipseHeight)), static_cast<long>(bottom) - top));
  registry::Add(region);
  return region;
}

BOOL PtInRegion(HRGN handle, int x, int y) {
  RegionObject* r = registry::FindRegion(handle);
  if (r == nullptr) return FALSE_;
  const RECT& b = r->box;
  if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return FALSE_;
  if (!Rounded(*r)) return TRUE_;
  const long w = r->ellipseWidth, h = r->ellipseHeight;
  // Doubled coordinates keep pixel centres and ellipse centres integral.
  const long x2 = 2L * x + 1, y2 = 2L * y + 1;
  const long leftC = 2L * b.left + w, rightC = 2L * b.right - w;
  const long topC = 2L * b.top + h, bottomC = 2L * b.bottom - h;
  const long cx2 = x2 < leftC ? leftC : (x2 > rightC ? rightC : x2);
  const long cy2 = y2 < topC ? topC : (y2 > bottomC ? bottomC : y2);
  if (cx2 == x2 || cy2 == y2) return TRUE_;  // not in a corner square
  return InsideEllipse(x2, y2, cx2, cy2, w, h) ? TRUE_ : FALSE_;
}

int GetRgnBox(HRGN handle, RECT* box) {
  RegionObject* r = registry::FindRegion(handle);
  if (r == nullptr || box == nullptr) return 0;
  const RECT& b = r->box;
  if (b.right <= b.left || b.bottom <= b.top) {
    *box = RECT{};
    return kNullRegion;
  }
  *box = b;
  return Rounded(*r) ? kComplexRegion : kSimpleRegion;
}

}  // namespace gdi
