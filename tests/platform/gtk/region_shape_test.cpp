/*
 * Checks the path from a GDI region to a window shape: RegionToCairo must yield the same pixels,
 * and SetWindowRgn must use up the region handle it is given, whether it accepts or refuses. The
 * pixel test asks both regions about the same points. The ownership test compares the count of
 * live regions with the one taken at its start, first on the refusing paths, which need no
 * display, then on a real GTK window.
 */
#include "platform/gtk/region_shape.h"

#include <gtest/gtest.h>

#include "platform/gtk/container_window.h"
#include "platform/gtk/glib_loop.h"
#include "tests/support/eventually.h"
#include "tests/support/toolkit/toolkit_environment.h"

namespace gtkhost {
namespace {

bool Contains(cairo_region_t* r, int x, int y) {
  return cairo_region_contains_point(r, x, y) != 0;
}

TEST(RegionShape, RoundRectangleBecomesTheSamePixelsInCairo) {
  gdi::HRGN region = gdi::CreateRoundRectRgn(0, 0, 811, 576, 10, 10);
  cairo_region_t* shape = RegionToCairo(region);
  ASSERT_NE(shape, nullptr);
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(shape, &extents);
  EXPECT_EQ((std::vector<int>{extents.x, extents.y, extents.width, extents.height}),
            (std::vector<int>{0, 0, 811, 576}));
  int differences = 0;
  // The scan runs beyond the 811 x 576 box on every side, so a shape that is too large is counted
  // as well as one with holes.
  for (int y = -1; y <= 577; ++y) {
    for (int x = -1; x <= 812; ++x) {
      differences += Contains(shape, x, y) != (gdi::PtInRegion(region, x, y) != 0) ? 1 : 0;
    }
  }
  EXPECT_EQ(differences, 0);
  EXPECT_FALSE(Contains(shape, 0, 0));
  EXPECT_FALSE(Contains(shape, 810, 575));
  EXPECT_TRUE(Contains(shape, 1, 1));
  EXPECT_TRUE(Contains(shape, 405, 0));
  // Rows with the same runs are merged: the straight middle is one rectangle.
  EXPECT_LT(cairo_region_num_rectangles(shape), 16);
  cairo_region_destroy(shape);
  gdi::DeleteObject(region);
}

TEST(RegionShape, EmptyAndUnknownRegions) {
  // Left and right are both 5, so the region has no width; its handle is still valid, which is why
  // the result is an empty cairo region and not null.
  gdi::HRGN empty = gdi::CreateRoundRectRgn(5, 5, 5, 9, 10, 10);
  cairo_region_t* none = RegionToCairo(empty);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(cairo_region_is_empty(none));
  cairo_region_destroy(none);
  gdi::DeleteObject(empty);
  EXPECT_EQ(RegionToCairo(nullptr), nullptr);
  EXPECT_EQ(RegionToCairo(empty), nullptr) << "a deleted region is unknown";
}

TEST(RegionShape, SetWindowRgnTakesTheRegionOnEveryPath) {
  const int before = gdi::GetLiveCounts().regions;
  EXPECT_EQ(SetWindowRgn(static_cast<GtkWidget*>(nullptr),
                         gdi::CreateRoundRectRgn(0, 0, 10, 10, 4, 4), gdi::TRUE_),
            gdi::FALSE_);
  EXPECT_EQ(gdi::GetLiveCounts().regions, before) << "refused, and still released";
  GLibLoop loop;
  user::HWND stranger = user::CreateWindowHandle(loop);
  EXPECT_EQ(SetWindowRgn(stranger, gdi::CreateRoundRectRgn(0, 0, 10, 10, 4, 4), gdi::TRUE_),
            gdi::FALSE_)
      << "a handle that belongs to no GTK window";
  user::DestroyWindowHandle(stranger);
  EXPECT_EQ(gdi::GetLiveCounts().regions, before);

  if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 40, 30);
  {
    // The inner block ends the container before gtk_widget_destroy, so it does not outlive the
    // window it was given.
    ContainerWindow container(GTK_WINDOW(window), loop);
    EXPECT_EQ(
        SetWindowRgn(container.hWnd(), gdi::CreateRoundRectRgn(0, 0, 40, 30, 10, 10), gdi::TRUE_),
        gdi::TRUE_);
    EXPECT_EQ(gdi::GetLiveCounts().regions, before) << "the window owns the shape now";
    gtk_widget_show_all(window);
    ASSERT_TRUE(testsupport::Eventually([&] { return gtk_widget_get_mapped(window) != 0; }));
  }
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace gtkhost
