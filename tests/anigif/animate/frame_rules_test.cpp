// The pure rules of the animation: the frame delay rule and the frame advance.
#include "anigif/animate/frame_rules.h"

#include <gtest/gtest.h>

namespace anigif::animate {
namespace {

struct DelayCase {
  int32_t stepped;
  int32_t own;
  int32_t minimum;
  int32_t expected;
};

void PrintTo(const DelayCase& c, std::ostream* os) {
  *os << c.stepped << "/" << c.own << "/" << c.minimum;
}

class FrameDelayRuleTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(FrameDelayRuleTest, PicksSteppedOrRaisedOwnDelay) {
  const DelayCase c = GetParam();
  EXPECT_EQ(FrameDelayRule(c.stepped, c.own, c.minimum), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameDelayRuleTest,
    ::testing::Values(DelayCase{0, 100, 50, 100},        // own delay above the minimum
                      DelayCase{0, 0, 50, 50},           // raised to the minimum
                      DelayCase{0, 49, 50, 50},          // just below
                      DelayCase{0, 50, 50, 50},          // equal stays
                      DelayCase{0, 500, 50, 500},        //
                      DelayCase{30, 500, 50, 30},        // stepped wins and is not raised
                      DelayCase{30, 0, 50, 30},          //
                      DelayCase{1, 100, 32700, 1},       // stepped below any minimum
                      DelayCase{0, 655350, 10, 655350},  // the largest delay a stream carries
                      DelayCase{0, -5, 10, 10}));        // signed comparison

TEST(PlayableFramesTest, AllFramesOnceBuiltOrWhenNothingIsKnownOfTheBuild) {
  EXPECT_EQ(PlayableFrames(3, 3), 3);
  EXPECT_EQ(PlayableFrames(3, 0), 3);
  EXPECT_EQ(PlayableFrames(1, 1), 1);
}

TEST(PlayableFramesTest, OnlyTheBuiltFramesOfACutShortBuild) {
  EXPECT_EQ(PlayableFrames(10, 1), 1);
  EXPECT_EQ(PlayableFrames(10, 4), 4);
}

TEST(AdvanceFrameTest, StepsAndWrapsAtTheLastPlayableFrame) {
  EXPECT_EQ(AdvanceFrame(1, 3).next, 2);
  EXPECT_FALSE(AdvanceFrame(1, 3).wrapped);
  EXPECT_EQ(AdvanceFrame(2, 3).next, 3);
  EXPECT_EQ(AdvanceFrame(3, 3).next, 1);
  EXPECT_TRUE(AdvanceFrame(3, 3).wrapped);
  // One playable frame: every step wraps onto it.
  EXPECT_EQ(AdvanceFrame(1, 1).next, 1);
  EXPECT_TRUE(AdvanceFrame(1, 1).wrapped);
  // A current frame beyond the playable ones goes back to 1, never further on.
  EXPECT_EQ(AdvanceFrame(7, 3).next, 1);
}

}  // namespace
}  // namespace anigif::animate
