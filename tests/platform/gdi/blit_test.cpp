// Blits between formats: colour-table mapping, raster operations, mirroring, clipping.
#include <gtest/gtest.h>

#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;
using gdi_test::IndexTable;

// Colour of index i in the "real" table used after the index table.
uint32_t RealColour(uint32_t i) {
  return ((i * 7) & 0xFF) << 16 | ((255 - i) << 8) | (i ^ 0x5A);
}

std::vector<uint32_t> RealTable() {
  std::vector<uint32_t> t(256);
  for (uint32_t i = 0; i < 256; ++i) t[i] = RealColour(i);
  return t;
}

class StripToColour : public ::testing::TestWithParam<int> {};

TEST_P(StripToColour, IndexTableThenRealTableMapThroughTheCurrentTable) {
  Dib strip(40, 3, 8, IndexTable());
  strip.Paint([](int x, int y) { return static_cast<uint32_t>((x * 13 + y * 71) & 0xFF); });
  Dib target(40, 3, GetParam());

  ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, 40, 3, strip.dc(), 0, 0, gdi::SRCCOPY));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(target.Get(x, y), strip.Get(x, y)) << "index table: colour (0,0,i)";

  strip.SetTable(RealTable());
  ASSERT_TRUE(gdi::BitBlt(target.dc(), 0, 0, 40, 3, strip.dc(), 0, 0, gdi::SRCCOPY));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(target.Get(x, y), RealColour(strip.Get(x, y)));
}

INSTANTIATE_TEST_SUITE_P(Depths, StripToColour, ::testing::Values(24, 32));

}  // namespace
