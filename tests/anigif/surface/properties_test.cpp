// The properties the control owns itself: clamping, ignored values, change
// notices, the host's settings, and the design-time AnimatedGIF setter.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/picture/picture.h"
#include "surface_gifs.h"
#include "surface_rig.h"

namespace anigif::surfacetest {
namespace {

using Notices = std::vector<std::string>;

// Loads the bytes through the platform's picture loader. A null result is recorded as a failure
// but still returned, because EXPECT does not stop the test, so the caller then goes on with no
// picture.
picture::PicturePtr PictureOf(const std::vector<uint8_t>& bytes) {
  picture::PicturePtr p = picture::LoadPicture(bytes.data(), bytes.size());
  EXPECT_NE(p, nullptr);
  return p;
}

// A picture whose source file is not a GIF.
class PngPicture final : public picture::Picture {
 public:
  int32_t Width() const override { return 26; }
  int32_t Height() const override { return 26; }
  int32_t PixelWidth() const override { return 1; }
  int32_t PixelHeight() const override { return 1; }
  // Reports success without drawing anything.
  bool Render(gdi::HDC, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
              int32_t) const override {
    return true;
  }
  // Refers to a member, so the reference is valid only while the picture lives.
  const std::vector<uint8_t>& SourceBytes() const override { return bytes_; }

 private:
  std::vector<uint8_t> bytes_ = TinyPng();
};

// ---- Setters that clamp or ignore, as sequences of writes ----

struct SetterCase {
  // Also becomes the last part of the test's name, so it must be made of letters, digits and
  // underscores and be unique within its suite.
  const char* name;
  // Applied in this order to one new control, so a later write meets the value an earlier one
  // left.
  std::vector<int32_t> writes;
  int32_t expected;
  // Compared as a whole list, so the order and the number of notices count as well as the names.
  Notices notices;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SetterCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SetterCase& c, std::ostream* os) {
  *os << c.name;
}

// The fixture is built anew for each case, so the first write always meets the control's initial
// value, which is 50 here.
class MinFrameDelaySetter : public SurfaceTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(MinFrameDelaySetter, ClampsTo10Through32700AndNotifiesDelayOnChange) {
  const SetterCase& c = GetParam();
  // Notices are not cleared between writes, so the list covers the whole sequence. With 5, 10, -7
  // the first write turns 50 into 10 and notifies. The other two also come to 10 and add nothing,
  // which shows that the comparison is made on the clamped value.
  for (int32_t v : c.writes) control->MinFrameDelay(v);
  EXPECT_EQ(control->MinFrameDelay(), c.expected);
  EXPECT_EQ(host.ChangeNotices(), c.notices);
}

// In int_min_and_max the lowest integer becomes 10, which differs from the initial 50, and the
// highest then becomes 32700, hence two notices. The case the_limits_stand writes both ends of the
// range and shows that neither is altered.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinFrameDelaySetter,
    ::testing::Values(SetterCase{"five_becomes_10", {5}, 10, {"Delay"}},
                      SetterCase{"40000_becomes_32700", {40000}, 32700, {"Delay"}},
                      SetterCase{"ten_twice_one_notice", {10, 10}, 10, {"Delay"}},
                      SetterCase{"below_and_at_10_one_notice", {5, 10, -7}, 10, {"Delay"}},
                      SetterCase{"negative_becomes_10", {-1}, 10, {"Delay"}},
                      SetterCase{"the_limits_stand", {32700, 10}, 10, {"Delay", "Delay"}},
                      SetterCase{"current_value_no_notice", {50}, 50, {}},
                      SetterCase{"int_min_and_max",
                                 {std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max()},
                                 32700,
                                 {"Delay", "Delay"}}),
    [](const auto& info) { return std::string(info.param.name); });

class DelayAnimationSetter : public SurfaceTest,
                             public ::testing::WithParamInterface<SetterCase> {};

// Unlike MinFrameDelay, a value out of range is dropped and not moved to the nearest limit. After
// 3, the writes of 4 and -1 leave 3 in place and add no notice to the first one.
TEST_P(DelayAnimationSetter, AcceptsZeroThroughThreeOnly) {
  const SetterCase& c = GetParam();
  for (int32_t v : c.writes) control->DelayAnimation(v);
  EXPECT_EQ(control->DelayAnimation(), c.expected);
  EXPECT_EQ(host.ChangeNotices(), c.notices);
}

// The initial value is 1, so the ignored cases expect 1 and the write of 1 itself gives no notice.
INSTANTIATE_TEST_SUITE_P(
    Cases, DelayAnimationSetter,
    ::testing::Values(SetterCase{"four_ignored", {4}, 1, {}},
                      SetterCase{"minus_one_ignored", {-1}, 1, {}},
                      SetterCase{"current_value_ignored", {1}, 1, {}},
                      SetterCase{"zero", {0}, 0, {"DelayAnimation"}},
                      SetterCase{"three_then_out_of_range", {3, 4, -1}, 3, {"DelayAnimation"}},
                      SetterCase{"two_then_zero", {2, 0}, 0, {"DelayAnimation", "DelayAnimation"}}),
    [](const auto& info) { return std::string(info.param.name); });

class SteppedDelaySetter : public SurfaceTest, public ::testing::WithParamInterface<SetterCase> {};

// No case expects a notice, not even one whose value is accepted and changes the property.
TEST_P(SteppedDelaySetter, ValuesBelowOneBecomeZeroWithoutNotice) {
  const SetterCase& c = GetParam();
  for (int32_t v : c.writes) control->SteppedDelay(v);
  EXPECT_EQ(control->SteppedDelay(), c.expected);
  EXPECT_EQ(host.ChangeNotices(), c.notices);
}

// Two cases write 250 first, so that the 0 read afterwards must come from the second write and
// cannot be a leftover initial value. The 40000 case shows that the upper limit of MinFrameDelay
// does not apply here.
INSTANTIATE_TEST_SUITE_P(
    Cases, SteppedDelaySetter,
    ::testing::Values(SetterCase{"minus_20_becomes_0", {250, -20}, 0, {}},
                      SetterCase{"zero_erases", {250, 0}, 0, {}},
                      SetterCase{"one_stands", {1}, 1, {}},
                      SetterCase{"large_stands", {40000}, 40000, {}},
                      SetterCase{"int_min", {std::numeric_limits<int32_t>::min()}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class LoopsSetter : public SurfaceTest, public ::testing::WithParamInterface<SetterCase> {};

// The new value is compared with the stored one as it was passed, and only then made positive.
// Writing -3 over 3 therefore counts as a change although 3 is stored both before and after.
TEST_P(LoopsSetter, StoresTheAbsoluteValueComparingFirst) {
  const SetterCase& c = GetParam();
  for (int32_t v : c.writes) control->Loops(v);
  EXPECT_EQ(control->Loops(), c.expected);
  EXPECT_EQ(host.ChangeNotices(), c.notices);
}

// The highest integer is the largest count that can be stored. Its negative counterpart, the
// lowest integer, has no positive form in 32 bits and is tested separately below.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopsSetter,
    ::testing::Values(SetterCase{"minus_three_stores_3", {-3}, 3, {"Loops"}},
                      // Compared before the absolute value is taken: -3 over 3 notifies again.
                      SetterCase{"minus_three_over_3_notifies", {3, -3}, 3, {"Loops", "Loops"}},
                      SetterCase{"same_value_no_notice", {3, 3}, 3, {"Loops"}},
                      SetterCase{"zero_over_zero_no_notice", {0}, 0, {}},
                      SetterCase{"back_to_endless", {7, 0}, 0, {"Loops", "Loops"}},
                      SetterCase{"int_max",
                                 {std::numeric_limits<int32_t>::max()},
                                 std::numeric_limits<int32_t>::max(),
                                 {"Loops"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceTest, LoopsOfMinimumIntRaisesOverflowAndChangesNothing) {
  // Starts from a count other than the initial 0, so a write that wrongly reset the property would
  // be noticed.
  control->Loops(4);
  // Drops the notice from the write of 4, so the empty list at the end speaks only for the failing
  // write.
  host.ClearChangeNotices();
  try {
    control->Loops(std::numeric_limits<int32_t>::min());
    // FAIL returns from the test at once, so the checks below the catch run only when the error
    // was raised.
    FAIL() << "no error raised";
  } catch (const vb::RuntimeError& e) {
    EXPECT_EQ(e.Number, vb::kErrOverflow);
  }
  // The error has to come before the value is stored and before the host is notified.
  EXPECT_EQ(control->Loops(), 4);
  EXPECT_TRUE(host.ChangeNotices().empty());
}

TEST_F(SurfaceTest, LoopsDoesNotTouchTheRemainingCounter) {
  control->DelayAnimation(0);  // all frames built and the animation started by the load
  // Two frames with a loop count of 5 in the stream. The load copies that count into the remaining
  // counter.
  ASSERT_TRUE(Load(SolidGif(4, 4, 2, 5)));
  EXPECT_EQ(control->LoopsRemaining(), 5);
  control->Loops(9);
  EXPECT_EQ(control->Loops(), 9);
  // The setter changes only the configured count. The playback already under way goes on with the
  // 5 it got from the stream.
  EXPECT_EQ(control->LoopsRemaining(), 5);
}

// ---- Read-only counts ----

TEST_F(SurfaceTest, FrameCountIgnoresWritesAndReadsZeroBeforeALoad) {
  // The setter exists so that a write is accepted, but the value is thrown away. It is tried both
  // before and after a load, because the getter reads 0 in one state and 3 in the other.
  control->FrameCount(7);
  EXPECT_EQ(control->FrameCount(), 0);
  ASSERT_TRUE(Load(SolidGif(4, 4, 3)));
  control->FrameCount(7);
  EXPECT_EQ(control->FrameCount(), 3);
  // Nothing is cleared on the way, so this covers both writes and also the load between them.
  EXPECT_TRUE(host.ChangeNotices().empty());
}

TEST_F(SurfaceTest, LoopsRemainingBeforeALoadAndForAnEndlessAnimation) {
  EXPECT_EQ(control->LoopsRemaining(), 0);
  control->Loops(3);  // a count without a load still reads 0 remaining
  EXPECT_EQ(control->LoopsRemaining(), 0);
  // This stream carries no loop extension, which counts as endless and replaces the 3 written
  // above with 0.
  ASSERT_TRUE(Load(SolidGif(4, 4, 2)));
  EXPECT_EQ(control->Loops(), 0);  // the load took the stream's count
  // Endless is shown as the highest integer, so a reader of the property cannot mistake it for 0,
  // which means that nothing is loaded.
  EXPECT_EQ(control->LoopsRemaining(), std::numeric_limits<int32_t>::max());
  // Here the extension is present with a count of 0, which has to read the same as having no
  // extension.
  ASSERT_TRUE(Load(SolidGif(4, 4, 2, 0)));
  EXPECT_EQ(control->LoopsRemaining(), std::numeric_limits<int32_t>::max());
}

TEST_F(SurfaceTest, CurrentFrameIsZeroUntilALoad) {
  EXPECT_EQ(control->CurrentFrame(), 0);
  ASSERT_TRUE(Load(SolidGif(4, 4, 2)));
  // Frames are numbered from 1, which leaves 0 free to mean that there is none.
  EXPECT_EQ(control->CurrentFrame(), 1);
}

// ---- The host's settings ----

TEST_F(SurfaceTest, EnabledIsTheHostsSettingWithANotice) {
  control->Enabled(false);
  EXPECT_FALSE(host.Enabled());
  EXPECT_FALSE(control->Enabled());
  // Changed behind the control's back: the getter must ask the host each time, since a copy kept
  // in the control would still say false.
  host.SetEnabled(true);
  EXPECT_TRUE(control->Enabled());
  // Only the write through the control notifies. The change made directly on the host adds
  // nothing.
  EXPECT_EQ(host.ChangeNotices(), (Notices{"Enabled"}));
}

TEST_F(SurfaceTest, MouseIconNoneResetsThePointer) {
  const auto icon = PictureOf(SolidGif(4, 4, 1));
  // Set before the icon, so that the reset to 0 further down can be told from a shape that was
  // never set.
  control->MousePointer(99);
  control->MouseIcon(icon);
  EXPECT_EQ(control->MouseIcon(), icon);
  EXPECT_EQ(control->MousePointer(), 99);  // a picture leaves the shape alone
  control->MouseIcon(nullptr);
  EXPECT_EQ(control->MouseIcon(), nullptr);
  EXPECT_EQ(control->MousePointer(), 0);
  // One notice for each write of the icon. Neither the explicit change of the pointer nor the
  // reset that comes with removing the icon adds one of its own.
  EXPECT_EQ(host.ChangeNotices(), (Notices{"MouseIcon", "MouseIcon"}));
}

TEST_F(SurfaceTest, MouseIconSwallowsTheHostsPointerError) {
  control->MousePointer(5);
  // Switched on only after shape 5 has been accepted, so the reset to 0 is what the host refuses.
  host.SetRejectPointer(true);
  EXPECT_NO_THROW(control->MouseIcon(nullptr));
  EXPECT_EQ(control->MousePointer(), 5);
  // Removing the icon still counts as done and is notified, even though the pointer could not be
  // reset.
  EXPECT_EQ(host.ChangeNotices(), (Notices{"MouseIcon"}));
}

struct PointerCase {
  const char* name;
  // Wider than the 16-bit result, so that a case can pass numbers which do not fit a shape.
  int32_t value;
  bool reject;     // the host refuses every shape
  int16_t result;  // the shape afterwards, from 2
};

class MousePointerSetter : public SurfaceTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(MousePointerSetter, HandsTheShapeToTheHostAndSwallowsErrors) {
  const PointerCase& c = GetParam();
  // Must come before the host starts to refuse shapes, because every refused case expects to find
  // 2 again.
  control->MousePointer(2);
  host.SetRejectPointer(c.reject);
  EXPECT_NO_THROW(control->MousePointer(c.value));
  EXPECT_EQ(control->MousePointer(), c.result);
  EXPECT_TRUE(host.ChangeNotices().empty());
}

// 65536 + 11 would become 11 if it were cut to 16 bits, and -40000 would become 25536. Expecting 2
// shows that such values are refused and not shortened into another shape.
INSTANTIATE_TEST_SUITE_P(Cases, MousePointerSetter,
                         ::testing::Values(PointerCase{"standard", 11, false, 11},
                                           PointerCase{"custom", 99, false, 99},
                                           PointerCase{"default", 0, false, 0},
                                           PointerCase{"host_rejects_unknown", 50, false, 2},
                                           PointerCase{"host_rejects_all", 11, true, 2},
                                           PointerCase{"outside_16_bits", 65536 + 11, false, 2},
                                           PointerCase{"below_16_bits", -40000, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- AnimatedGIF ----

TEST_F(SurfaceTest, AnimatedGIFReadsNoPictureBeforeALoad) {
  EXPECT_EQ(control->AnimatedGIF(), nullptr);
}

TEST_F(SurfaceTest, AnimatedGIFAtRunTimeLeavesTheLoadedGifUntouched) {
  ASSERT_TRUE(Load(SolidGif(8, 6, 3, 2)));
  // Holds the frames, the image information and the stream, so one comparison below covers all
  // that a load may change.
  const Snapshot before = Take(*control);
  const int paints = host.PaintCount();
  control->AnimatedGIF(PictureOf(SolidGif(20, 10, 1)));
  control->AnimatedGIF(nullptr);
  // Compared only after both writes, so neither the other picture nor the null one may have left a
  // trace.
  EXPECT_EQ(Take(*control), before);
  EXPECT_EQ(host.PaintCount(), paints);
  EXPECT_TRUE(host.ChangeNotices().empty());
}

TEST_F(SurfaceTest, AnimatedGIFInDesignModeTakesTheNaturalSizeAndShowsIt) {
  // The setter takes effect only in design mode, so this has to come before the write.
  DesignMode();
  // Much larger than the 100 x 80 control, so the resize to the natural size cannot go unnoticed.
  const auto gif = SolidGif(599, 464, 2);
  control->AnimatedGIF(PictureOf(gif));
  EXPECT_EQ(control->FrameCount(), 2);
  EXPECT_EQ(BufferBytes(*control), gif);  // the whole stream, not just the picture's image
  ASSERT_FALSE(host.ExtentRequests().empty());
  // The host is asked for twips, 15 to a pixel: 599 pixels make 8985 and 464 make 6960.
  EXPECT_FLOAT_EQ(host.ExtentRequests().back().first, 599 * 15.0f);
  EXPECT_FLOAT_EQ(host.ExtentRequests().back().second, 464 * 15.0f);
  EXPECT_EQ(host.width(), 599);
  EXPECT_EQ(host.height(), 464);
  EXPECT_EQ(control->Stretch(), 1);  // put back after the natural-size resize
  EXPECT_FLOAT_EQ(control->ImageInfo().ScaleX, 1.0f);
  EXPECT_FLOAT_EQ(control->ImageInfo().ScaleY, 1.0f);
  EXPECT_EQ(host.ChangeNotices(), (Notices{"AnimatedGIF"}));
  // Frame 1 is on the surface, although the GIF has two.
  EXPECT_EQ(CentrePixel(), SolidColor(1));
}

TEST_F(SurfaceTest, AnimatedGIFNoneInDesignModeEmptiesTheControl) {
  DesignMode();
  control->AnimatedGIF(PictureOf(SolidGif(8, 6, 2)));
  ASSERT_EQ(control->FrameCount(), 2);
  // Forgets the notice of the first picture, so the single one expected below belongs to the
  // removal.
  host.ClearChangeNotices();
  control->AnimatedGIF(nullptr);
  EXPECT_EQ(control->FrameCount(), 0);
  EXPECT_EQ(control->CurrentFrame(), 0);
  EXPECT_FALSE(control->Buffer().HasStorage());
  EXPECT_EQ(control->AnimatedGIF(), nullptr);
  EXPECT_EQ(host.ChangeNotices(), (Notices{"AnimatedGIF"}));
}

TEST_F(SurfaceTest, AnimatedGIFWithAPictureThatHoldsNoGifLeavesTheControlEmpty) {
  DesignMode();
  control->AnimatedGIF(PictureOf(SolidGif(8, 6, 2)));
  ASSERT_EQ(control->FrameCount(), 2);
  host.ClearChangeNotices();
  // The old GIF is given up although the new picture cannot replace it. The setter reports this
  // neither by an error nor by keeping the previous frames, and it still sends its notice.
  EXPECT_NO_THROW(control->AnimatedGIF(std::make_shared<PngPicture>()));
  EXPECT_EQ(control->FrameCount(), 0);
  EXPECT_FALSE(control->Buffer().HasStorage());
  EXPECT_EQ(host.ChangeNotices(), (Notices{"AnimatedGIF"}));
}

}  // namespace
}  // namespace anigif::surfacetest
