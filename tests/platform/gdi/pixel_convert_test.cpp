// Reading a row's colours in runs (forwards, backwards, every few pixels) gives
// each pixel's colour as read one by one, for every depth, start and length:
// the vector and byte-at-a-time reads must neither shift nor run past the run.
#include <gtest/gtest.h>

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

}  // namespace
