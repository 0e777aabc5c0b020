// Handle registry: validation, selection rules, stock objects, live counts.
#include <gtest/gtest.h>

#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Info;
using gdi_test::Obj;

// The pixel pointer is dropped because these tests need only the handle. The caller owns the
// bitmap and must deselect it before deleting it.
gdi::HBITMAP NewDib(int w, int h, int bits) {
  const gdi::BITMAPINFO info = Info(w, h, bits);
  void* pixels = nullptr;
  return gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, &pixels, nullptr, 0);
}

// Every test of this program releases what it creates.
class NothingLeaks : public ::testing::Environment {
 public:
  // Runs once after the last test, so a leaked object fails the whole program here rather than in
  // the test that leaked it.
  void TearDown() override { EXPECT_EQ(gdi::GetLiveCounts().total(), 0); }
};
// The initialiser registers the environment before main starts the tests. googletest takes
// ownership of the object, so nothing here deletes it.
const auto* const kNothingLeaks = ::testing::AddGlobalTestEnvironment(new NothingLeaks);

TEST(Objects, NewMemoryDcDefaults) {
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  gdi::HBITMAP stock = gdi::GetSelectedBitmap(dc);
  // A new memory DC already holds a bitmap, one monochrome pixel in size, so drawing needs another
  // one selected first.
  gdi::DibView view;
  ASSERT_TRUE(gdi::GetDibView(stock, &view));
  EXPECT_EQ(view.width, 1);
  EXPECT_EQ(view.height, 1);
  EXPECT_EQ(view.bitCount, 1);
  EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_BITMAP), Obj(stock));
  EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_PEN), gdi::GetStockObject(gdi::BLACK_PEN));
  EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_BRUSH), gdi::GetStockObject(gdi::WHITE_BRUSH));
  EXPECT_EQ(gdi::GetCurrentObject(dc, 99), nullptr);
  EXPECT_EQ(gdi::GetStretchBltMode(dc), gdi::BLACKONWHITE);
  // Starts at -1 so that the zeros below prove the call wrote the previous origin.
  gdi::POINT origin{-1, -1};
  gdi::SetBrushOrgEx(dc, 0, 0, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  // The stock bitmap is still selected here, yet deletion reports success, whereas a selected
  // bitmap made by the caller is refused.
  EXPECT_TRUE(gdi::DeleteObject(Obj(stock))) << "stock: harmless";
  EXPECT_TRUE(gdi::DeleteDC(dc));
}

TEST(Objects, SelectReturnsThePreviousObjectOfThatKind) {
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP a = NewDib(2, 2, 32), b = NewDib(2, 2, 8);
  gdi::HBRUSH brush = gdi::CreateSolidBrush(0x123456);
  gdi::HPEN pen = gdi::CreatePen(gdi::PS_DOT, 1, 0);
  // Kept so the bitmap can be put back later, which frees the last created bitmap from the DC.
  gdi::HGDIOBJ stockBitmap = gdi::SelectObject(dc, Obj(a));
  // The reference DC has another bitmap selected at this point; the new DC does not inherit it.
  gdi::HDC other = gdi::CreateCompatibleDC(dc);
  EXPECT_EQ(stockBitmap, gdi::GetCurrentObject(other, gdi::OBJ_BITMAP))
      << "the same stock bitmap in every new DC";
  EXPECT_TRUE(gdi::DeleteDC(other));
  // Bitmaps, brushes and pens have separate slots: each call returns what its own kind held,
  // whatever was selected in between.
  EXPECT_EQ(gdi::SelectObject(dc, Obj(b)), Obj(a));
  EXPECT_EQ(gdi::SelectObject(dc, Obj(brush)), gdi::GetStockObject(gdi::WHITE_BRUSH));
  EXPECT_EQ(gdi::SelectObject(dc, Obj(pen)), gdi::GetStockObject(gdi::BLACK_PEN));
  // Putting stock objects back is also what deselects the created ones, so that the deletions at
  // the end can succeed.
  EXPECT_EQ(gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_BRUSH)), Obj(brush));
  EXPECT_EQ(gdi::SelectObject(dc, gdi::GetStockObject(gdi::BLACK_PEN)), Obj(pen));
  EXPECT_EQ(gdi::SelectObject(dc, stockBitmap), Obj(b));
  EXPECT_EQ(gdi::GetSelectedBitmap(dc), reinterpret_cast<gdi::HBITMAP>(stockBitmap));
  for (gdi::HGDIOBJ o : {Obj(a), Obj(b), Obj(brush), Obj(pen)}) EXPECT_TRUE(gdi::DeleteObject(o));
  EXPECT_TRUE(gdi::DeleteDC(dc));
}

TEST(Objects, SelectedObjectsCannotBeDeleted) {
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP bitmap = NewDib(3, 3, 24);
  gdi::HBRUSH brush = gdi::CreateSolidBrush(0xFF);
  gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, 0xFF);
  gdi::HGDIOBJ oldBitmap = gdi::SelectObject(dc, Obj(bitmap));
  gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, Obj(brush));
  gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, Obj(pen));
  // A refused deletion must leave the object alive and selected; the same three calls succeed once
  // the old objects are back.
  EXPECT_FALSE(gdi::DeleteObject(Obj(bitmap)));
  EXPECT_FALSE(gdi::DeleteObject(Obj(brush)));
  EXPECT_FALSE(gdi::DeleteObject(Obj(pen)));
  // Each old object returns to the slot of its kind, so the order of these three calls does not
  // matter.
  gdi::SelectObject(dc, oldBitmap);
  gdi::SelectObject(dc, oldBrush);
  gdi::SelectObject(dc, oldPen);
  EXPECT_TRUE(gdi::DeleteObject(Obj(bitmap)));
  EXPECT_TRUE(gdi::DeleteObject(Obj(brush)));
  EXPECT_TRUE(gdi::DeleteObject(Obj(pen)));
  // The handle stays invalid after deletion, so a second delete reports failure.
  EXPECT_FALSE(gdi::DeleteObject(Obj(pen))) << "already deleted";
  EXPECT_TRUE(gdi::DeleteDC(dc));
}

TEST(Objects, ABitmapLivesInOneDcAtATime) {
  gdi::HDC one = gdi::CreateCompatibleDC(nullptr), two = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP bitmap = NewDib(2, 2, 8);
  gdi::HGDIOBJ old = gdi::SelectObject(one, Obj(bitmap));
  // Null is the failure result, and the bitmap stays with the first DC, as the next line shows by
  // getting it back as the previous object.
  EXPECT_EQ(gdi::SelectObject(two, Obj(bitmap)), nullptr);
  EXPECT_EQ(gdi::SelectObject(one, Obj(bitmap)), Obj(bitmap)) << "reselecting is fine";
  // Deleting the DC releases the selection; the bitmap stays alive.
  EXPECT_TRUE(gdi::DeleteDC(one));
  // Non-null means success: the return value is the stock bitmap that the second DC held until
  // now.
  EXPECT_NE(gdi::SelectObject(two, Obj(bitmap)), nullptr);
  // This handle came from the deleted DC, but it is the stock bitmap shared by new DCs and so
  // still valid here.
  gdi::SelectObject(two, old);
  EXPECT_TRUE(gdi::DeleteObject(Obj(bitmap)));
  EXPECT_TRUE(gdi::DeleteDC(two));
}

TEST(Objects, UnknownAndWrongKindHandlesFail) {
  int notAnObject = 0;
  // The address of a live local is non-null but was never handed out as a handle, so the calls
  // have to recognise it as unknown.
  auto* bogus = reinterpret_cast<gdi::HGDIOBJ>(&notAnObject);
  auto* bogusDc = reinterpret_cast<gdi::HDC>(&notAnObject);
  EXPECT_FALSE(gdi::DeleteObject(bogus));
  EXPECT_FALSE(gdi::DeleteObject(gdi::HGDIOBJ{}));
  EXPECT_FALSE(gdi::DeleteDC(bogusDc));
  EXPECT_EQ(gdi::ReleaseDC(nullptr, bogusDc), 0);
  // A null reference DC is accepted, an unknown one is not.
  EXPECT_EQ(gdi::CreateCompatibleDC(bogusDc), nullptr);
  EXPECT_EQ(gdi::GetSelectedBitmap(bogusDc), nullptr);
  EXPECT_EQ(gdi::GetStretchBltMode(bogusDc), 0);
  EXPECT_EQ(gdi::GetStockObject(42), nullptr);

  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  EXPECT_EQ(gdi::SelectObject(dc, bogus), nullptr);
  EXPECT_EQ(gdi::SelectObject(dc, Obj(dc)), nullptr) << "a DC is not selectable";
  // The region is a live object, so the failures below come from its kind and not from an unknown
  // handle.
  gdi::HRGN region = gdi::CreateRoundRectRgn(0, 0, 4, 4, 2, 2);
  EXPECT_EQ(gdi::SelectObject(dc, Obj(region)), nullptr);
  EXPECT_FALSE(gdi::DeleteObject(Obj(dc))) << "DCs go through DeleteDC";
  // The failed call must not destroy the region, which the next line still deletes successfully.
  EXPECT_FALSE(gdi::DeleteDC(reinterpret_cast<gdi::HDC>(region)));
  EXPECT_TRUE(gdi::DeleteObject(Obj(region)));
  EXPECT_TRUE(gdi::DeleteDC(dc));
  EXPECT_FALSE(gdi::DeleteDC(dc)) << "stale";
  // The brush is valid, so only the deleted DC can make this fail.
  EXPECT_EQ(gdi::SelectObject(dc, gdi::GetStockObject(gdi::BLACK_BRUSH)), nullptr);
}

TEST(Objects, LiveCountsReturnToZero) {
  // Later counts are compared with this baseline, so the test does not depend on starting from
  // zero.
  const gdi::LiveCounts before = gdi::GetLiveCounts();
  gdi::HDC screen = gdi::GetDC(nullptr);
  gdi::HDC dc = gdi::CreateCompatibleDC(screen);
  gdi::HBITMAP bitmap = NewDib(5, 5, 8);
  gdi::HBRUSH brush = gdi::CreateSolidBrush(0);
  gdi::HPEN pen = gdi::CreatePen(gdi::PS_NULL, 1, 0);
  gdi::HRGN region = gdi::CreateRoundRectRgn(0, 0, 10, 10, 3, 3);
  // Fetching a stock brush must not add to the count: only the solid brush above shows up in the
  // brush total.
  gdi::GetStockObject(gdi::GRAY_BRUSH);
  const gdi::LiveCounts during = gdi::GetLiveCounts();
  EXPECT_EQ(during.dcs, before.dcs + 2) << "the screen DC counts until released";
  EXPECT_EQ(during.bitmaps, before.bitmaps + 1);
  EXPECT_EQ(during.brushes, before.brushes + 1) << "stock objects are not counted";
  EXPECT_EQ(during.pens, before.pens + 1);
  EXPECT_EQ(during.regions, before.regions + 1);
  // Two DCs plus one bitmap, brush, pen and region make 6.
  EXPECT_EQ(during.total(), before.total() + 6);

  EXPECT_EQ(gdi::ReleaseDC(nullptr, screen), 1);
  EXPECT_FALSE(gdi::DeleteDC(screen)) << "released";
  // The refused release leaves the DC alive, so DeleteDC below still has to succeed.
  EXPECT_EQ(gdi::ReleaseDC(nullptr, dc), 0) << "a memory DC is deleted, not released";
  // None of these was selected into a DC, so they can go in any order and before the DC.
  for (gdi::HGDIOBJ o : {Obj(bitmap), Obj(brush), Obj(pen), Obj(region)})
    EXPECT_TRUE(gdi::DeleteObject(o));
  EXPECT_TRUE(gdi::DeleteDC(dc));
  const gdi::LiveCounts after = gdi::GetLiveCounts();
  EXPECT_EQ(after.dcs, before.dcs);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
  EXPECT_EQ(after.brushes, before.brushes);
  EXPECT_EQ(after.pens, before.pens);
  EXPECT_EQ(after.regions, before.regions);
}

}  // namespace
