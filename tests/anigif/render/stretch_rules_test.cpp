// The pure stretch rules: rounding, the five modes on a 599 x 464 image, and
// the image without area.
#include "anigif/render/stretch_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/base/runtime_error.h"

namespace anigif {
namespace {

// Ties go to the even neighbour, so 1.5 and 2.5 both give 2, and the negative side mirrors this.
// Values just off a tie, such as 2.5000001, round normally to 3. 929.5492 is the height 464 x
// 1200/599 from the enlarging case below.
TEST(NearestTest, RoundsHalfToEven) {
  EXPECT_EQ(Nearest(0.5), 0);
  EXPECT_EQ(Nearest(1.5), 2);
  EXPECT_EQ(Nearest(2.5), 2);
  EXPECT_EQ(Nearest(3.5), 4);
  EXPECT_EQ(Nearest(-0.5), 0);
  EXPECT_EQ(Nearest(-1.5), -2);
  EXPECT_EQ(Nearest(-2.5), -2);
  EXPECT_EQ(Nearest(2.4999999), 2);
  EXPECT_EQ(Nearest(2.5000001), 3);
  EXPECT_EQ(Nearest(-2.5000001), -3);
  EXPECT_EQ(Nearest(929.5492), 930);
}

TEST(NearestTest, TheWholeThirtyTwoBitRangeAndNoFurther) {
  EXPECT_EQ(Nearest(2147483647.0), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Nearest(-2147483648.0), std::numeric_limits<int32_t>::min());
  // The range check applies to the rounded result: .4 rounds down to the maximum and is accepted.
  EXPECT_EQ(Nearest(2147483647.4), std::numeric_limits<int32_t>::max());
  // 2147483647.5 is a tie whose even neighbour is 2^31, one past the maximum, so it must overflow.
  // NaN and infinity take the same error path instead of an undefined conversion.
  for (double bad :
       {2147483647.5, 3e9, -2147483649.0, -1e300, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity()}) {
    try {
      Nearest(bad);
      ADD_FAILURE() << "no overflow for " << bad;
    } catch (const vb::RuntimeError& e) {
      EXPECT_EQ(e.Number, vb::kErrOverflow) << bad;
    }
  }
}

// The client size goes in and the drawn size is expected back, along with both factors.
struct ScaleCase {
  const char* name;
  int32_t mode;
  int32_t clientW, clientH;
  float scaleX, scaleY;  // exact single-precision values
  int32_t drawnW, drawnH;
};

// 300/599, 300/464, 1200/599, 400/464 as single-precision floats.
constexpr float k300over599 = 0x1.006d68p-1f;   // 0.50083470...
constexpr float k300over464 = 0x1.4b08d4p-1f;   // 0.64655172...
constexpr float k1200over599 = 0x1.006d68p+1f;  // 2.00333881...
constexpr float k400over464 = 0x1.b9611ap-1f;   // 0.86206895...

class ScaleTableTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTableTest, FactorsAndDrawnSizeOfThe599x464Image) {
  const ScaleCase c = GetParam();
  // Width and height are passed by reference: they enter as the client size and return as the
  // drawn size, so the case needs copies.
  int32_t w = c.clientW;
  int32_t h = c.clientH;
  // No mode yields -7, so a factor the rule forgot to write is noticed.
  float sx = -7.0f;
  float sy = -7.0f;
  // True means the factors and the size were set.
  ASSERT_TRUE(ComputeStretchRule(c.mode, 599, 464, w, h, sx, sy));
  EXPECT_EQ(sx, c.scaleX);
  EXPECT_EQ(sy, c.scaleY);
  EXPECT_EQ(w, c.drawnW);
  EXPECT_EQ(h, c.drawnH);
}

// Mode 0 limits each side separately, so a 300 x 900 client draws 300 x 464. In mode 1 the smaller
// quotient rules: for 1200 x 400 it is 400/464, and 599 x 0.862 = 516.4 gives 516. Mode 2 keeps a
// quotient for each side, and mode 3 works like mode 1 but stops at factor 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, ScaleTableTest,
    ::testing::Values(
        ScaleCase{"none_larger_client", 0, 800, 600, 1.0f, 1.0f, 599, 464},
        ScaleCase{"none_smaller_client", 0, 300, 200, 1.0f, 1.0f, 300, 200},
        ScaleCase{"none_mixed", 0, 300, 900, 1.0f, 1.0f, 300, 464},
        ScaleCase{"uniform_reduce", 1, 300, 300, k300over599, k300over599, 300, 232},
        ScaleCase{"uniform_enlarge", 1, 1200, 1000, k1200over599, k1200over599, 1200, 930},
        ScaleCase{"uniform_exact", 1, 599, 464, 1.0f, 1.0f, 599, 464},
        ScaleCase{"uniform_height_bound", 1, 1200, 400, k400over464, k400over464, 516, 400},
        ScaleCase{"fill", 2, 300, 300, k300over599, k300over464, 300, 300},
        ScaleCase{"fill_exact", 2, 599, 464, 1.0f, 1.0f, 599, 464},
        ScaleCase{"shrink_only_larger", 3, 1200, 1000, 1.0f, 1.0f, 599, 464},
        ScaleCase{"shrink_only_one_side_smaller", 3, 1200, 400, k400over464, k400over464, 516, 400},
        ScaleCase{"shrink_only_smaller", 3, 300, 300, k300over599, k300over599, 300, 232},
        // Exactly the image's width is not larger: the smaller factor (1.0) rules.
        ScaleCase{"shrink_only_equal_width", 3, 599, 1000, 1.0f, 1.0f, 599, 464},
        ScaleCase{"natural_small", 4, 300, 200, 1.0f, 1.0f, 599, 464},
        ScaleCase{"natural_large", 4, 5000, 5000, 1.0f, 1.0f, 599, 464},
        // A stored mode outside 0..4 draws as mode 1.
        ScaleCase{"outside_range", 9, 300, 300, k300over599, k300over599, 300, 232}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(ComputeStretchRuleTest, DrawnSizeRoundsTiesToEven) {
  // 4 x 2 image in a 3 x 100 client: factor 0.75, 0.75 x 2 = 1.5 rounds to 2.
  int32_t w = 3, h = 100;
  float sx = 0, sy = 0;
  ASSERT_TRUE(ComputeStretchRule(1, 4, 2, w, h, sx, sy));
  EXPECT_EQ(sx, 0.75f);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // Factor 0.25: 0.25 x 2 = 0.5 rounds to 0.
  w = 1;
  // The first call overwrote both sizes with its result, so the client size has to be set again.
  h = 100;
  ASSERT_TRUE(ComputeStretchRule(1, 4, 2, w, h, sx, sy));
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 0);
}

TEST(ComputeStretchRuleTest, ImageWithoutAreaKeepsSizeAndFactorsInDividingModes) {
  // 7 lies outside 0 to 4 and is handled as mode 1, so it divides as well.
  for (int32_t mode : {1, 2, 3, 7}) {
    for (auto [W, H] : {std::pair{0, 464}, std::pair{599, 0}, std::pair{0, 0}}) {
      int32_t w = 300, h = 200;
      // Two different values, so that swapped or equalised factors would be caught too.
      float sx = 0.25f, sy = 0.5f;
      // False tells the caller that nothing was computed and its size and factors still hold.
      EXPECT_FALSE(ComputeStretchRule(mode, W, H, w, h, sx, sy)) << mode << " " << W << "x" << H;
      EXPECT_EQ(w, 300);
      EXPECT_EQ(h, 200);
      EXPECT_EQ(sx, 0.25f);
      EXPECT_EQ(sy, 0.5f);
      EXPECT_FALSE(std::isnan(sx));
    }
  }
}

// With a fixed factor of 1 there is nothing to divide, so the rule succeeds and may return a side
// of 0. Mode 0 takes the smaller of client and image: min(300, 0) = 0 and min(200, 464) = 200.
TEST(ComputeStretchRuleTest, ImageWithoutAreaInNonDividingModes) {
  int32_t w = 300, h = 200;
  float sx = 0, sy = 0;
  EXPECT_TRUE(ComputeStretchRule(0, 0, 464, w, h, sx, sy));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(sx, 1.0f);
  w = 300;
  h = 200;
  // Mode 4 ignores the client and returns the natural size, here 599 x 0.
  EXPECT_TRUE(ComputeStretchRule(4, 599, 0, w, h, sx, sy));
  EXPECT_EQ(w, 599);
  EXPECT_EQ(h, 0);
}

// The comparison has no tolerance: the nearest float above or below 1 in one axis already counts
// as stretched, and so do zero factors.
TEST(IsStretchedTest, OnlyExactlyOneInBothIsUnstretched) {
  EXPECT_FALSE(IsStretched(1.0f, 1.0f));
  EXPECT_TRUE(IsStretched(std::nextafter(1.0f, 2.0f), 1.0f));
  EXPECT_TRUE(IsStretched(1.0f, std::nextafter(1.0f, 0.0f)));
  EXPECT_TRUE(IsStretched(0.0f, 0.0f));
}

}  // namespace
}  // namespace anigif
