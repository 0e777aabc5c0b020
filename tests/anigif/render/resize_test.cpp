// The control's geometry: the stretch modes applied through the resize handler,
// its busy mark, the Stretch, OffsetX/OffsetY, ActualWidth/ActualHeight
// properties, and the image without area.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/anigif/animation_state_print.h"
#include "tests/anigif/render/render_fixture.h"

namespace render_test {
namespace {

using testsupport::GifBuilder;
using testsupport::RampTable;
using State = anigif::animate::AnimationState;

// Extent requests are recorded in container units, twips, so expected pixel sizes are multiplied
// by this before they are compared.
constexpr float kTwips = headless::HeadlessHost::kTwipsPerPixel;

// Solid full-screen frames with a delay of 10 hundredths of a second each. The colour index cycles
// through the four table entries, so neighbouring frames differ.
std::vector<uint8_t> Image599x464(int frames = 1) {
  GifBuilder b;
  b.Header(599, 464, RampTable(4));
  for (int i = 0; i < frames; ++i) {
    b.Control(1, 10);
    b.SolidImage(0, 0, 599, 464, static_cast<uint8_t>(i % 4));
  }
  return b.Trailer().Bytes();
}

// The mode and client size go in; the scale factors and the control size come out. The factors are
// compared for exact equality, without a tolerance.
struct ControlScaleCase {
  const char* name;
  int32_t mode;
  int clientW, clientH;
  float scaleX, scaleY;
  int controlW, controlH;  // the control's size after the resize handler
};

// Hex literals fix every bit of the single-precision quotients, as the exact comparison needs.
// 1200/599 is four times 300/599, so the two share their digits and differ only in the exponent.
constexpr float k300over599 = 0x1.006d68p-1f;
constexpr float k300over464 = 0x1.4b08d4p-1f;
constexpr float k1200over599 = 0x1.006d68p+1f;
constexpr float k400over464 = 0x1.b9611ap-1f;

class ControlScaleTest : public RenderFixture,
                         public ::testing::WithParamInterface<ControlScaleCase> {};

// The mode is set before the load, and the client size is reported again afterwards because a load
// may itself resize the control. With uniform_enlarge the load can already have cut the height
// from 1000 to 930, and the handler has to start from 1000 again.
TEST_P(ControlScaleTest, ResizeHandlerGivesTheControlTheDrawnSize) {
  const ControlScaleCase c = GetParam();
  MakeControl(c.clientW, c.clientH);
  control().DelayAnimation(2);
  control().Stretch(c.mode);
  ASSERT_TRUE(Load(Image599x464()));
  // The host reports the client size; the handler answers with the drawn size.
  host().ResizeClient(c.clientW, c.clientH);
  EXPECT_EQ(control().ImageInfo().ScaleX, c.scaleX);
  EXPECT_EQ(control().ImageInfo().ScaleY, c.scaleY);
  EXPECT_EQ(host().width(), c.controlW);
  EXPECT_EQ(host().height(), c.controlH);
  ASSERT_FALSE(host().ExtentRequests().empty());
  // The last request has to be the drawn size in twips: 300 x 232 pixels is asked for as 4500 x
  // 3480.
  EXPECT_EQ(host().ExtentRequests().back(),
            (std::pair<float, float>{c.controlW * kTwips, c.controlH * kTwips}));
}

// Uniform modes take the smaller of the two quotients and round the other side to the nearest
// pixel. For 1200 x 1000 the quotients are 2.003 and 2.155, and 464 * 2.003 = 929.6 gives 930,
// where truncation would give 929. For shrink-only at 1200 x 400 they are 2.003 and 0.862, and 599
// * 0.862 = 516.4 gives 516. Mode 0 takes the smaller of client and image on each side, at scale
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlScaleTest,
    ::testing::Values(
        ControlScaleCase{"none_shrinks", 0, 800, 600, 1.0f, 1.0f, 599, 464},
        ControlScaleCase{"none_keeps_smaller", 0, 300, 200, 1.0f, 1.0f, 300, 200},
        ControlScaleCase{"uniform_reduce", 1, 300, 300, k300over599, k300over599, 300, 232},
        ControlScaleCase{"uniform_enlarge", 1, 1200, 1000, k1200over599, k1200over599, 1200, 930},
        ControlScaleCase{"uniform_exact", 1, 599, 464, 1.0f, 1.0f, 599, 464},
        ControlScaleCase{"fill_keeps_size", 2, 300, 300, k300over599, k300over464, 300, 300},
        ControlScaleCase{"shrink_only_never_enlarges", 3, 1200, 1000, 1.0f, 1.0f, 599, 464},
        ControlScaleCase{"shrink_only_reduces", 3, 1200, 400, k400over464, k400over464, 516, 400},
        ControlScaleCase{"natural_from_small", 4, 300, 200, 1.0f, 1.0f, 599, 464},
        ControlScaleCase{"natural_from_large", 4, 2000, 1500, 1.0f, 1.0f, 599, 464}),
    [](const ::testing::TestParamInfo<ControlScaleCase>& info) {
      // gtest accepts only letters, digits and underscores here, and each name must be unique
      // within the suite.
      return std::string(info.param.name);
    });

class ResizeTest : public RenderFixture {};

TEST_F(ResizeTest, ReenteredHandlerIsANoOp) {
  MakeControl(300, 300);
  control().DelayAnimation(2);
  ASSERT_TRUE(Load(Image599x464()));
  // The load may have asked for an extent already, so the test counts from here and not from zero.
  const size_t before = host().ExtentRequests().size();
  // The host delivers a resize notice for every extent change, also the one
  // the handler itself asks for: without the busy mark this would not end.
  host().ResizeClient(1200, 1000);
  ASSERT_EQ(host().ExtentRequests().size(), before + 1);
  EXPECT_EQ(host().ExtentRequests().back(), (std::pair<float, float>{1200 * kTwips, 930 * kTwips}));
  // The mark is gone afterwards: the height is positive again.
  EXPECT_EQ(control().ImageInfo().Height, 464);
  EXPECT_EQ(control().ImageInfo().Width, 599);
}

// In mode 4 a client of 599 x 464 is already the drawn size, so the request changes nothing
// visible; it is still made exactly once, and the handler leaves painting to others.
TEST_F(ResizeTest, HandlerSetsTheExtentEvenWhenTheSizeStaysAndDoesNotRepaint) {
  MakeControl(599, 464);
  control().DelayAnimation(2);
  control().Stretch(4);
  ASSERT_TRUE(Load(Image599x464()));
  const size_t before = host().ExtentRequests().size();
  const int paints = host().PaintCount();
  host().ResizeClient(599, 464);
  EXPECT_EQ(host().ExtentRequests().size(), before + 1);
  EXPECT_EQ(host().PaintCount(), paints);
}

TEST_F(ResizeTest, NothingLoadedChangesNothing) {
  MakeControl(300, 200);
  host().ResizeClient(310, 210);
  EXPECT_TRUE(host().ExtentRequests().empty());
  EXPECT_EQ(host().width(), 310);
  EXPECT_EQ(control().ActualWidth(), 0);
  EXPECT_EQ(control().ActualHeight(), 0);
  int32_t w = 310, h = 210;
  float sx = 0.25f, sy = 0.25f;
  // Width, height and factors are passed by reference and overwritten with the result when there
  // is an image. The odd start value 0.25 shows that a factor was left alone, not reset to 0 or 1.
  Internals::ComputeStretch(control(), w, h, sx, sy);
  EXPECT_EQ(w, 310);
  EXPECT_EQ(h, 210);
  EXPECT_EQ(sx, 0.25f);
}

// In stretch mode 1 the control shrinks to 300 x 232 here, yet the properties report 8985 x 6960
// twips.
TEST_F(ResizeTest, ActualSizeIsTheNaturalSizeInContainerUnits) {
  MakeControl(300, 300);
  control().DelayAnimation(2);
  ASSERT_TRUE(Load(Image599x464()));
  // The container measures in twips, 15 to the pixel; the control's own
  // (scaled) size does not matter.
  EXPECT_EQ(control().ActualWidth(), 599 * 15);
  EXPECT_EQ(control().ActualHeight(), 464 * 15);
}

TEST_F(ResizeTest, StretchIgnoresOutOfRangeAndCurrentValuesSilently) {
  MakeControl(300, 300);
  control().DelayAnimation(2);
  ASSERT_TRUE(Load(Image599x464()));
  host().ClearChangeNotices();
  const size_t extents = host().ExtentRequests().size();
  const int paints = host().PaintCount();
  // Valid modes run from 0 to 4. The 1 in this list is the mode already in force, so it takes the
  // path for an unchanged value.
  for (int32_t v : {5, -1, 1, 1000, INT32_MIN}) {
    control().Stretch(v);
    EXPECT_EQ(control().Stretch(), 1) << v;
  }
  EXPECT_TRUE(host().ChangeNotices().empty());
  EXPECT_EQ(host().ExtentRequests().size(), extents);
  EXPECT_EQ(host().PaintCount(), paints);

  // A real change gives one notice and one extent request, and the control grows from 300 x 232 to
  // the natural 599 x 464.
  control().Stretch(4);
  EXPECT_EQ(control().Stretch(), 4);
  EXPECT_EQ(host().ChangeNotices(), std::vector<std::string>{"Stretch"});
  EXPECT_EQ(host().ExtentRequests().size(), extents + 1);
  EXPECT_EQ(host().width(), 599);
}

TEST_F(ResizeTest, StretchOnAStoppedAnimationRewindsAndRaisesFrameChanged) {
  MakeControl(300, 300);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(Image599x464(3)));
  control().Action(0);  // stop
  ASSERT_EQ(control().AnimationState(), State::Stopped);
  // Events from the load and the stop are dropped, so the list checked below holds only what the
  // Stretch call raises.
  rig_->log.Clear();
  const int paints = host().PaintCount();
  control().Stretch(2);
  EXPECT_EQ(control().CurrentFrame(), 1);
  EXPECT_EQ(rig_->log.FrameChanges(), (std::vector<std::pair<int32_t, bool>>{{1, false}}));
  EXPECT_GT(host().PaintCount(), paints);
  EXPECT_EQ(control().AnimationState(), State::Stopped);
}

// Unlike the stopped case, a pause holds a position the user can see, so the new scale is shown by
// a single repaint with no rewind and no event.
TEST_F(ResizeTest, StretchOnAPausedAnimationKeepsTheFrameAndRepaints) {
  MakeControl(300, 300);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(Image599x464(3)));
  control().Action(3);  // step to frame 2, paused
  ASSERT_EQ(control().CurrentFrame(), 2);
  rig_->log.Clear();
  const int paints = host().PaintCount();
  control().Stretch(2);
  EXPECT_EQ(control().CurrentFrame(), 2);
  EXPECT_TRUE(rig_->log.FrameChanges().empty());
  EXPECT_EQ(host().PaintCount(), paints + 1);
  EXPECT_EQ(control().AnimationState(), State::Paused);
}

TEST_F(ResizeTest, StretchOnAPlayingAnimationRestartsItWithoutARepaint) {
  MakeControl(300, 300);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(Image599x464(3)));
  ASSERT_EQ(control().AnimationState(), State::Playing);
  // The loop is not advanced between this count and the check, so any paint counted would come
  // from the Stretch call itself.
  const int paints = host().PaintCount();
  control().Stretch(2);
  EXPECT_EQ(control().AnimationState(), State::Playing);
  EXPECT_EQ(host().PaintCount(), paints);
  EXPECT_EQ(host().ChangeNotices().back(), "Stretch");
}

TEST_F(ResizeTest, StretchWhileTheDeferredBuildWaitsLetsTheBuildFinish) {
  MakeControl(300, 300);
  control().DelayAnimation(1);
  ASSERT_TRUE(Load(Image599x464(3)));
  // Only frame 1 exists after the load; frames 2 and 3 are built when the loop next runs.
  ASSERT_EQ(control().BuiltFrames(), 1);
  const int paints = host().PaintCount();
  control().Stretch(2);
  EXPECT_EQ(host().PaintCount(), paints + 1);     // frame 1 shows the new scale at once
  // Mode 2 scales each side by itself, and 232 / 464 is exactly 0.5. The uniform factor held
  // before was 300 / 599, about 0.5008, so this value proves the new mode was applied.
  EXPECT_EQ(control().ImageInfo().ScaleY, 0.5f);  // the control is 300 x 232 since the load
  loop_.Advance(20);
  EXPECT_EQ(control().BuiltFrames(), 3);
  EXPECT_EQ(control().AnimationState(), State::Playing);
  loop_.Advance(100);  // frame 1's delay
  EXPECT_EQ(control().CurrentFrame(), 2);
}

TEST_F(ResizeTest, OffsetsRepaintUnlessPlayingInRunMode) {
  MakeControl(300, 300);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(Image599x464(3)));
  ASSERT_EQ(control().AnimationState(), State::Playing);
  host().ClearChangeNotices();
  int paints = host().PaintCount();
  control().OffsetY(7);
  control().OffsetX(-3);
  EXPECT_EQ(host().PaintCount(), paints);  // the next frame shows it
  EXPECT_EQ(control().OffsetY(), 7);
  EXPECT_EQ(control().OffsetX(), -3);

  control().Action(2);  // pause
  paints = host().PaintCount();
  control().OffsetY(8);
  EXPECT_EQ(host().PaintCount(), paints + 1);
  control().Action(0);  // stop
  paints = host().PaintCount();
  // The lowest 32-bit value has to be stored unclamped, and the repaint has to survive arithmetic
  // with it.
  control().OffsetX(INT32_MIN);
  EXPECT_EQ(host().PaintCount(), paints + 1);
  EXPECT_EQ(control().OffsetX(), INT32_MIN);
  // Offsets raise no change notice, in contrast to Stretch.
  EXPECT_TRUE(host().ChangeNotices().empty());
}

TEST_F(ResizeTest, OffsetsRepaintInDesignMode) {
  MakeControl(300, 300, /*runMode=*/false);
  ASSERT_TRUE(Load(Image599x464()));
  const int paints = host().PaintCount();
  control().OffsetY(4);
  EXPECT_EQ(host().PaintCount(), paints + 1);
}

// An image of width or height 0 has no scale in the dividing modes: the
// factors keep what they held, the control keeps its size, nothing is drawn.
class EmptyImageTest : public RenderFixture, public ::testing::WithParamInterface<int32_t> {};

// A normal GIF is loaded first and its size then overwritten, so the zero reaches the geometry
// code whatever the loader does with such files. The client size is reported again because modes 1
// and 3 have fitted the control to 258 x 200.
TEST_P(EmptyImageTest, KeepsTheControlsSizeAndDrawsNothing) {
  const int32_t mode = GetParam();
  MakeControl(300, 200);
  control().DelayAnimation(2);
  control().Stretch(mode);
  ASSERT_TRUE(Load(Image599x464()));
  for (auto [W, H] : {std::pair{0, 464}, std::pair{599, 0}}) {
    Internals::SetImageSize(control(), W, H);
    // Factors of zero are the marker: a division by the empty side would replace them with
    // infinity.
    Internals::SetScale(control(), 0.0f, 0.0f);
    host().ResizeClient(300, 200);
    EXPECT_EQ(host().width(), 300);
    EXPECT_EQ(host().height(), 200);
    EXPECT_EQ(control().ImageInfo().ScaleX, 0.0f);
    EXPECT_EQ(control().ImageInfo().ScaleY, 0.0f);
    // With a background colour switched on, a paint that skipped only the image would still turn
    // the surface red; the pixels must stay the erase colour.
    control().SolidBkgColorUsed(true);
    control().SolidBkgColor(0x0000FF);
    host().Paint();
    for (uint32_t p : Snapshot()) ASSERT_EQ(p, Px(kBack));
  }
}

// Modes 0 and 4 draw at a fixed scale of 1 and do not divide by the image size.
INSTANTIATE_TEST_SUITE_P(DividingModes, EmptyImageTest, ::testing::Values(1, 2, 3));

TEST_F(ResizeTest, GifWhoseImagesHaveNoWidthNeverBreaksTheControl) {
  MakeControl(300, 200);
  control().DelayAnimation(0);
  GifBuilder b;
  b.Header(0, 5, RampTable(4)).SolidImage(0, 0, 0, 5, 1).SolidImage(0, 0, 0, 5, 2).Trailer();
  // Either outcome of the load is accepted. Control size and surface are checked in both cases,
  // the factors only when there is an image to have them.
  const bool loaded = Load(b.Bytes());
  host().ResizeClient(300, 200);
  host().Paint();
  EXPECT_EQ(host().width(), 300);
  EXPECT_EQ(host().height(), 200);
  if (loaded) {
    // Dividing zero by zero, or multiplying infinity by zero, would give NaN, which then spreads
    // through every later size calculation.
    EXPECT_FALSE(std::isnan(control().ImageInfo().ScaleX));
    EXPECT_FALSE(std::isnan(control().ImageInfo().ScaleY));
  }
  for (uint32_t p : Snapshot()) ASSERT_EQ(p, Px(kBack));
}

}  // namespace
}  // namespace render_test
