#pragma once
// Window regions: a GDI region as the rectangles of a cairo region, and a GTK
// window's shape (what it draws and what takes pointer input) set from it.
#include <cairo.h>
#include <gtk/gtk.h>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace gtkhost {

// The pixels inside the region as one row-run rectangle per run, rows with equal
// runs merged. nullptr for a region the module does not know. The caller destroys it.
cairo_region_t* RegionToCairo(gdi::HRGN region);

// SetWindowRgn: makes the region the window's shape for drawing and input; with
// redraw the window is redrawn. The region belongs to the call from then on and
// is deleted here on every path, failures included, so it never leaks. Returns
// FALSE for an unknown region or window.
gdi::BOOL SetWindowRgn(GtkWidget* window, gdi::HRGN region, gdi::BOOL redraw);
// The same for the GTK window behind a container window's handle.
gdi::BOOL SetWindowRgn(user::HWND window, gdi::HRGN region, gdi::BOOL redraw);

}  // namespace gtkhost
