// Rounded-rectangle regions.
#include <gtest/gtest.h>

#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Obj;

// A pixel position and whether the region should contain it.
struct PointCase {
  int x, y;
  bool inside;
};

TEST(RoundRectRegion, WindowShapeCornersCentreAndEdges) {
  // A 10 by 10 corner ellipse has radius 5 and its centre at (5, 5). Pixel (2, 0) has its centre
  // at (2.5, 0.5): 6.25 + 20.25 = 26.5 exceeds 25, so it is cut. Pixel (3, 0) gives 2.25 + 20.25 =
  // 22.5 and is kept.
  gdi::HRGN region = gdi::CreateRoundRectRgn(0, 0, 811, 576, 10, 10);
  ASSERT_NE(region, nullptr);
  // A pixel belongs to the region when its centre lies inside the corner ellipse.
  const PointCase cases[] = {
      {0, 0, false},     {810, 0, false},   {0, 575, false},  {810, 575, false},  // corners
      {2, 0, false},     {0, 2, false},     {808, 0, false},  {810, 573, false},  // still cut
      {3, 0, true},      {1, 1, true},      {807, 0, true},   {809, 574, true},   // first kept
      {405, 288, true},                                                           // centre
      {405, 0, true},    {405, 575, true},  {0, 288, true},   {810, 288, true},   // edges
      {811, 288, false}, {405, 576, false}, {-1, 288, false}, {405, -1, false},   // outside
  };
  for (const PointCase& p : cases)
    EXPECT_EQ(gdi::PtInRegion(region, p.x, p.y) != 0, p.inside) << p.x << "," << p.y;
  gdi::RECT box;
  // The cut corners do not shrink the box. Its right and bottom are exclusive: 811 although column
  // 810 is the last inside.
  EXPECT_NE(gdi::GetRgnBox(region, &box), 0);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 811);
  EXPECT_EQ(box.bottom, 576);
  EXPECT_TRUE(gdi::DeleteObject(Obj(region)));
}

// Every corner is cut the same way: the shape is symmetric in both axes.
TEST(RoundRectRegion, CornersAreSymmetric) {
  const int l = 3, t = 2, r = 40, b = 27;
  // The last pair equals the rectangle's own size, 37 by 25, so the corners meet and the shape is
  // a full ellipse.
  for (const auto& e : {std::pair{10, 10}, std::pair{16, 7}, std::pair{37, 25}}) {
    gdi::HRGN region = gdi::CreateRoundRectRgn(l, t, r, b, e.first, e.second);
    // Counts excluded pixels, because a plain rectangle would pass the symmetry checks too.
    int cut = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) {
        const bool in = gdi::PtInRegion(region, x, y);
        cut += in ? 0 : 1;
        // Column x mirrors to l + r - 1 - x, as r is exclusive: 3 pairs with 39.
        ASSERT_EQ(in, gdi::PtInRegion(region, l + r - 1 - x, y) != 0) << x << "," << y;
        ASSERT_EQ(in, gdi::PtInRegion(region, x, t + b - 1 - y) != 0) << x << "," << y;
      }
    EXPECT_GT(cut, 0) << "corners are cut";
    EXPECT_TRUE(gdi::DeleteObject(Obj(region)));
  }
}

TEST(RoundRectRegion, SquareCornersEmptyAndBadHandles) {
  gdi::HRGN square = gdi::CreateRoundRectRgn(0, 0, 5, 4, 0, 0);
  EXPECT_TRUE(gdi::PtInRegion(square, 0, 0));
  EXPECT_TRUE(gdi::PtInRegion(square, 4, 3));
  EXPECT_FALSE(gdi::PtInRegion(square, 5, 3));
  // Left equals right, so the region has no pixels but is still a valid object that must be
  // deleted.
  gdi::HRGN empty = gdi::CreateRoundRectRgn(4, 4, 4, 9, 2, 2);
  // Filled with ones so that a zero afterwards shows the box was written.
  gdi::RECT box{1, 1, 1, 1};
  EXPECT_EQ(gdi::GetRgnBox(empty, &box), 1) << "empty region";
  EXPECT_EQ(box.right, 0);
  EXPECT_FALSE(gdi::PtInRegion(empty, 4, 5));
  int notAnObject = 0;
  EXPECT_FALSE(gdi::PtInRegion(reinterpret_cast<gdi::HRGN>(&notAnObject), 0, 0));
  // 0 marks a bad handle, distinct from the 1 of an empty region.
  EXPECT_EQ(gdi::GetRgnBox(reinterpret_cast<gdi::HRGN>(&notAnObject), &box), 0);
  EXPECT_TRUE(gdi::DeleteObject(Obj(square)));
  EXPECT_TRUE(gdi::DeleteObject(Obj(empty)));
}

}  // namespace
