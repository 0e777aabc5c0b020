// Reading a row's colours in runs (forwards, backwards, every few pixels) gives
// each pixel's colour as read one by one, for every depth, start and length:
// the vector and byte-at-a-time reads must neither shift nor run past the run.
// Writing a row of values by each rop gives what storing them one by one does,
// and leaves every byte outside the run as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_convert.h"
#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;

TEST(ReadColours, RunsMatchPixelByPixelReads) {
  std::mt19937 rng(7);
  for (int bits : {1, 8, 24, 32}) {
    std::vector<uint32_t> table;
    if (bits <= 8) {
      for (int i = 0; i < (1 << bits); ++i) table.push_back(rng() & 0xFFFFFF);
    }
    const int width = 77;
    Dib dib(width, 2, bits, table);
    dib.Paint([&](int, int) {
      return bits <= 8 ? static_cast<uint32_t>(rng() % table.size()) : static_cast<uint32_t>(rng());
    });
    const gdi::BitmapObject* b = gdi::registry::FindBitmap(dib.bitmap());
    ASSERT_NE(b, nullptr);
    for (int y = 0; y < 2; ++y) {
      const uint8_t* row = b->Row(y);
      for (int step : {1, -1, 2, -3}) {
        for (int first = 0; first < width; first += 3) {
          // Every length that stays inside the row.
          const int room = step > 0 ? (width - 1 - first) / step + 1 : first / -step + 1;
          for (int count = 0; count <= room; count += count < 20 ? 1 : 7) {
            std::vector<gdi::Rgb> out(count + 1, 0xDEADBEEF);
            gdi::ReadColours(*b, row, first, step, count, out.data());
            for (int n = 0; n < count; ++n) {
              ASSERT_EQ(out[n], gdi::PixelColour(*b, row, first + n * step))
                  << bits << " bits, first " << first << " step " << step << " n " << n;
            }
            ASSERT_EQ(out[count], 0xDEADBEEFu) << "wrote past the run";
          }
        }
      }
    }
  }
}

// A pixel combined by rop the way a row write defines it: the value's bits
// beyond the depth are dropped, a 32-bit pixel's top byte is cleared.
void StoreCombined(int bits, uint8_t* row, int x, uint32_t value, gdi::Rop rop) {
  const uint32_t old =
      bits == 32 ? reinterpret_cast<const uint32_t*>(row)[x] : gdi::LoadPixel(bits, row, x);
  uint32_t out = value;
  if (rop == gdi::Rop::And) out = old & value;
  if (rop == gdi::Rop::Or) out = old | value;
  gdi::StorePixel(bits, row, x, out);
}

TEST(WriteRow, MatchesPixelByPixelStoresForEveryRop) {
  std::mt19937 rng(11);
  constexpr int kWidth = 90;
  for (int bits : {1, 8, 24, 32}) {
    const size_t rowBytes = (static_cast<size_t>(kWidth) * bits + 7) / 8 + 8;
    for (const gdi::Rop rop : {gdi::Rop::Copy, gdi::Rop::And, gdi::Rop::Or}) {
      for (int x0 = 0; x0 < 19; ++x0) {
        for (int count = 0; x0 + count <= kWidth; count += count < 40 ? 1 : 13) {
          std::vector<uint8_t> row(rowBytes);
          for (auto& b : row) b = static_cast<uint8_t>(rng());
          std::vector<uint32_t> values(count);
          const uint32_t valueMask = bits == 32 ? 0xFFFFFFu : (1u << bits) - 1;
          for (auto& v : values) v = rng() & valueMask;
          std::vector<uint8_t> expected = row;
          for (int n = 0; n < count; ++n) {
            StoreCombined(bits, expected.data(), x0 + n, values[n], rop);
          }
          gdi::WriteRow(bits, row.data(), x0, count, values.data(), rop);
          ASSERT_EQ(row, expected) << bits << " bits, rop " << static_cast<int>(rop) << " x0 " << x0
                                   << " count " << count;
        }
      }
    }
  }
}

}  // namespace
