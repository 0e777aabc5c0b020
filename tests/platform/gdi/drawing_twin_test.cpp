// A drawing twin: every drawing call on a DC draws the same into a second
// bitmap, over that bitmap's own pixels, exactly as the calls drawn there
// separately would; nothing reaches it once it is released or gone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;
using gdi_test::Obj;

constexpr int kW = 37, kH = 23;

uint32_t Colour(int x, int y) {
  return static_cast<uint32_t>((x * 0x0A0703 + y * 0x031109) & 0xFFFFFF);
}

// The calls a control's paint makes on its surface: a background fill, an
// outline, mask-and-colour blits (plain and HALFTONE-stretched) and an
// in-place mirror.
void Paint(gdi::HDC dc, gdi::HDC source) {
  const gdi::RECT band{3, 2, 30, 6};
  gdi::HBRUSH brush = gdi::CreateSolidBrush(0x2040C0);
  gdi::FillRect(dc, &band, brush);
  gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 2, 0x00FF00);
  gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, Obj(pen));
  gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, Obj(brush));
  gdi::Rectangle(dc, 20, 10, 35, 21);
  gdi::SelectObject(dc, oldBrush);
  gdi::SelectObject(dc, oldPen);
  gdi::DeleteObject(Obj(pen));
  gdi::DeleteObject(Obj(brush));
  gdi::BitBlt(dc, 1, 8, 15, 10, source, 2, 2, gdi::SRCAND);
  gdi::SetStretchBltMode(dc, gdi::HALFTONE);
  gdi::StretchBlt(dc, 0, 0, 29, 17, source, 0, 0, 31, 19, gdi::SRCPAINT);
  gdi::StretchBlt(dc, 0, 0, 20, 12, dc, 19, 0, -20, 12, gdi::SRCCOPY);
}

std::vector<uint32_t> Pixels(const Dib& d) {
  std::vector<uint32_t> p;
  for (int y = 0; y < d.height(); ++y)
    for (int x = 0; x < d.width(); ++x) p.push_back(d.Get(x, y));
  return p;
}

TEST(DrawingTwin, DrawsEveryCallOverItsOwnPixelsAsIfDrawnThereAlone) {
  for (int bits : {32, 24}) {
    SCOPED_TRACE(std::to_string(bits) + "-bit surface");
    Dib source(31, 19, 24);
    source.Paint(Colour);
    Dib surface(kW, kH, bits), twin(kW, -kH, bits);  // the twin top-down
    Dib aloneOverBlack(kW, kH, bits), aloneOverWhite(kW, kH, bits);
    surface.Fill(0x000000);
    aloneOverBlack.Fill(0x000000);
    twin.Fill(0xFFFFFF);
    aloneOverWhite.Fill(0xFFFFFF);
    ASSERT_TRUE(gdi::SetDrawingTwin(surface.dc(), twin.bitmap()));
    // Twice: the second round also repeats a stretch from the same source.
    for (int round = 0; round < 2; ++round) {
      Paint(surface.dc(), source.dc());
      Paint(aloneOverBlack.dc(), source.dc());
      Paint(aloneOverWhite.dc(), source.dc());
    }
    EXPECT_EQ(Pixels(surface), Pixels(aloneOverBlack));
    EXPECT_EQ(Pixels(twin), Pixels(aloneOverWhite));
    EXPECT_NE(Pixels(twin), Pixels(surface)) << "the backgrounds still differ somewhere";

    ASSERT_TRUE(gdi::SetDrawingTwin(surface.dc(), nullptr));
    const std::vector<uint32_t> before = Pixels(twin);
    Paint(surface.dc(), source.dc());
    EXPECT_EQ(Pixels(twin), before) << "a released twin is left alone";
  }
}

TEST(DrawingTwin, RefusesAnotherShapeAndOutlivesADeletedTwin) {
  Dib surface(kW, kH, 32), smaller(kW - 1, kH, 32), deeper(kW, kH, 24);
  EXPECT_FALSE(gdi::SetDrawingTwin(surface.dc(), smaller.bitmap()));
  EXPECT_FALSE(gdi::SetDrawingTwin(surface.dc(), deeper.bitmap()));
  EXPECT_FALSE(gdi::SetDrawingTwin(surface.dc(), surface.bitmap()));
  EXPECT_FALSE(gdi::SetDrawingTwin(nullptr, nullptr));
  Dib other(kW, kH, 32), shared(kW, kH, 32);
  ASSERT_TRUE(gdi::SetDrawingTwin(other.dc(), shared.bitmap()));
  EXPECT_FALSE(gdi::SetDrawingTwin(surface.dc(), shared.bitmap())) << "one DC per twin";
  ASSERT_TRUE(gdi::SetDrawingTwin(other.dc(), nullptr));
  EXPECT_TRUE(gdi::SetDrawingTwin(surface.dc(), shared.bitmap()));
  ASSERT_TRUE(gdi::SetDrawingTwin(surface.dc(), nullptr));

  const gdi::BITMAPINFO info = gdi_test::Info(kW, kH, 32);
  void* bits = nullptr;
  gdi::HBITMAP gone =
      gdi::CreateDIBSection(surface.dc(), &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(gone, nullptr);
  ASSERT_TRUE(gdi::SetDrawingTwin(surface.dc(), gone));
  ASSERT_TRUE(gdi::DeleteObject(Obj(gone)));
  Dib source(31, 19, 24);
  source.Paint(Colour);
  Dib alone(kW, kH, 32);
  Paint(surface.dc(), source.dc());  // draws into the surface only, and does not fault
  Paint(alone.dc(), source.dc());
  EXPECT_EQ(Pixels(surface), Pixels(alone));
  EXPECT_TRUE(gdi::SetDrawingTwin(surface.dc(), nullptr));
}

}  // namespace
