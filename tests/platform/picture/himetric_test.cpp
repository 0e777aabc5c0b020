/*
 * Checks the conversions between pixels and HIMETRIC in both directions: rounding, sign, round
 * trips and the 32-bit limits.
 */
#include <gtest/gtest.h>

#include "platform/picture/picture.h"

namespace {

TEST(Himetric, PixelsToHimetricRoundsToNearest) {
  struct Case {
    int32_t pixels, himetric;
  };
  // 2540 HIMETRIC per 96 pixels; 12 pixels is exactly 317.5 and rounds away from zero.
  for (const Case& c : {Case{0, 0}, Case{1, 26}, Case{12, 318}, Case{96, 2540}, Case{464, 12277},
                        Case{599, 15849}, Case{65535, 1733947}, Case{-599, -15849}}) {
    SCOPED_TRACE(c.pixels);
    EXPECT_EQ(picture::PixelsToHimetric(c.pixels), c.himetric);
  }
}

TEST(Himetric, HimetricToPixelsRoundsToNearest) {
  struct Case {
    int32_t himetric, pixels;
  };
  // The two sides of the rounding step: 13 * 96 / 2540 is 0.49 and gives 0, while 14 gives 0.53
  // and so 1.
  for (const Case& c : {Case{0, 0}, Case{13, 0}, Case{14, 1}, Case{2540, 96}, Case{-2540, -96}}) {
    SCOPED_TRACE(c.himetric);
    EXPECT_EQ(picture::HimetricToPixels(c.himetric), c.pixels);
  }
}

TEST(Himetric, RoundTripKeepsThePixelCount) {
  for (int32_t pixels : {599, 464}) {
    SCOPED_TRACE(pixels);
    EXPECT_EQ(picture::HimetricToPixels(picture::PixelsToHimetric(pixels)), pixels);
  }
}

TEST(Himetric, ExtremesSaturateInsteadOfOverflowing) {
  EXPECT_EQ(picture::PixelsToHimetric(INT32_MAX), INT32_MAX);
  EXPECT_EQ(picture::PixelsToHimetric(INT32_MIN), INT32_MIN);
  // This direction shrinks the value, so the result fits, but the product with 96 needs more than
  // 32 bits.
  EXPECT_EQ(picture::HimetricToPixels(INT32_MAX), 81164736);
}

}  // namespace
