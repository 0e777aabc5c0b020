/*
 * Checks DibRowBytes, the bytes of one bitmap scan line, against row sizes worked out by hand,
 * then on both sides of the width where its 32-bit arithmetic overflows.
 */
#include "anigif/decode/dib_row_bytes.h"

#include <gtest/gtest.h>

#include "platform/base/runtime_error.h"

namespace anigif {
namespace {

// Rows end on 4-byte bounds: 5 pixels of 24 bits are 120 bits, which take four words, or 16 bytes.
TEST(DibRowBytes, ScanLinesRoundUpToWholeWords) {
  struct Case {
    uint8_t bits;
    int32_t width;
    int32_t bytes;
  } cases[] = {{8, 1, 4},   {8, 4, 4},     {8, 5, 8},      {24, 1, 4}, {24, 3, 12},
               {24, 5, 16}, {1, 1, 4},     {1, 32, 4},     {1, 33, 8}, {8, 0, 0},
               {32, 7, 28}, {8, 599, 600}, {24, 599, 1800}};
  for (const auto& c : cases) {
    EXPECT_EQ(DibRowBytes(c.bits, c.width), c.bytes) << int(c.bits) << " x " << c.width;
  }
}

TEST(DibRowBytes, AWidthNoScanLineCanHaveIsTheOverflowError) {
  EXPECT_EQ(DibRowBytes(8, 268435452), 268435452);  // 8 * w + 31 is exactly 2^31 - 1
  try {
    // 8 * w + 31 is now 2147483655, eight past the limit.
    DibRowBytes(8, 268435453);
    FAIL() << "no error";
  } catch (const vb::RuntimeError& e) {
    EXPECT_EQ(e.Number, 6);
  }
  EXPECT_THROW(DibRowBytes(24, 0x7FFFFFFF), vb::RuntimeError);
}

}  // namespace
}  // namespace anigif
