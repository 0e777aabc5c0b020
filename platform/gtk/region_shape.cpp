/*
 * Rebuilds a GDI region as a cairo region by testing each pixel of its bounding box, then applies
 * it as a window's shape. Each row becomes a list of runs, and consecutive rows with equal runs
 * form one band of rectangles. The handle overload only finds the GTK window and leaves the rest
 * to the widget overload.
 */
#include "platform/gtk/region_shape.h"

#include <utility>
#include <vector>

#include "platform/gtk/container_window.h"
#include "platform/gtk/dib_surface.h"

namespace gtkhost {

namespace {
using Runs = std::vector<std::pair<int, int>>;  // [start, end) on a row

Runs RowRuns(gdi::HRGN region, int y, const gdi::RECT& box) {
  Runs runs;
  int x = box.left;
  while (x < box.right) {
    while (x < box.right && !gdi::PtInRegion(region, x, y)) ++x;
    if (x >= box.right) break;
    const int start = x;
    while (x < box.right && gdi::PtInRegion(region, x, y)) ++x;
    runs.emplace_back(start, x);
  }
  return runs;
}

void AddBand(cairo_region_t* out, const Runs& runs, int top, int bottom) {
  for (const auto& [start, end] : runs) {
    const cairo_rectangle_int_t rect{start, top, end - start, bottom - top};
    cairo_region_union_rectangle(out, &rect);
  }
}
}  // namespace

cairo_region_t* RegionToCairo(gdi::HRGN region) {
  gdi::RECT box;
  if (region == nullptr || gdi::GetRgnBox(region, &box) == 0) return nullptr;
  cairo_region_t* out = cairo_region_create();
  Runs band;
  int bandTop = box.top;
  for (int y = box.top; y < box.bottom; ++y) {
    Runs runs = RowRuns(region, y, box);
    if (runs != band) {
      // A band is written once a row differs: if rows 0 to 4 hold [2, 6) and row 5 differs, this
      // adds x 2, y 0, width 4, height 5. The initial empty band adds nothing.
      AddBand(out, band, bandTop, y);
      band = std::move(runs);
      bandTop = y;
    }
  }
  // The loop writes a band only on a change, so the last one is still pending here.
  AddBand(out, band, bandTop, box.bottom);
  return out;
}

gdi::BOOL SetWindowRgn(GtkWidget* window, gdi::HRGN region, gdi::BOOL redraw) {
  cairo_region_t* shape = RegionToCairo(region);
  // The cairo copy is complete by now, so the region can go before either failure is checked.
  if (region != nullptr) gdi::DeleteObject(region);
  if (shape == nullptr || window == nullptr) {
    if (shape != nullptr) cairo_region_destroy(shape);
    return gdi::FALSE_;
  }
  gtk_widget_shape_combine_region(window, shape);
  gtk_widget_input_shape_combine_region(window, shape);
  cairo_region_destroy(shape);
  if (redraw) gtk_widget_queue_draw(window);
  return gdi::TRUE_;
}

gdi::BOOL SetWindowRgn(user::HWND window, gdi::HRGN region, gdi::BOOL redraw) {
  GtkWindow* gtkWindow = WindowOfHandle(window);
  // A handle without a window still goes through as null, so that the region is deleted there.
  return SetWindowRgn(gtkWindow != nullptr ? GTK_WIDGET(gtkWindow) : nullptr, region, redraw);
}

}  // namespace gtkhost
