// The control's frame: initial values, mouse conversion, click, hit test.
#include <gtest/gtest.h>

#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/gdi/gdi.h"
#include "surface_rig.h"

namespace {

using anigif::surfacetest::SurfaceTest;
using Kind = testsupport::ControlEvent::Kind;

// Checks a control that never loads a GIF, so what is seen comes from construction and from input
// the host passes on. The tests drive the fake host, which forwards mouse, click, hit-test and
// paint calls to the control, and then read the control's getters, the host's state or the event
// log. The last test replaces the fixture's control with short-lived ones of its own.
class ControlFrame : public SurfaceTest {};

TEST_F(ControlFrame, StartsWithTheInitialValues) {
  EXPECT_EQ(c().CurrentFrame(), 0);
  EXPECT_EQ(c().FrameCount(), 0);
  EXPECT_EQ(c().Stretch(), 1);
  EXPECT_EQ(c().MinFrameDelay(), 50);
  EXPECT_EQ(c().DelayAnimation(), 1);
  EXPECT_EQ(c().Loops(), 0);
  // Zero here although Loops is 0 as well: with an endless GIF loaded, the same getter gives the
  // largest int32_t.
  EXPECT_EQ(c().LoopsRemaining(), 0);
  EXPECT_EQ(c().Mirrored(), 0);
  EXPECT_EQ(c().Action(), 0);
  EXPECT_EQ(c().OffsetX(), 0);
  EXPECT_EQ(c().OffsetY(), 0);
  EXPECT_EQ(c().SolidBkgColor(), 0);
  EXPECT_FALSE(c().SolidBkgColorUsed());
  EXPECT_EQ(c().SteppedDelay(), 0);
  EXPECT_EQ(c().ActualWidth(), 0);
  EXPECT_EQ(c().ActualHeight(), 0);
  EXPECT_TRUE(c().Enabled());
  EXPECT_EQ(c().MousePointer(), 0);
  EXPECT_EQ(c().MouseIcon(), nullptr);
  EXPECT_EQ(c().AnimatedGIF(), nullptr);
  EXPECT_TRUE(c().Buffer().storage().empty());
  // The design-mode outline is drawn dotted in the window-frame colour.
  EXPECT_EQ(host.DrawStyle(), 2);
  EXPECT_EQ(host.ForeColor(), 0x80000006u);
  EXPECT_TRUE(host.ChangeNotices().empty());
}

TEST_F(ControlFrame, MousePositionsReachTheHostInContainerUnitsRoundedDown) {
  // Changes a handler makes to the arguments have no effect on the control.
  log.onMouse = [](int16_t& b, int16_t&, float& x, float&) {
    b = 99;
    x = -1;
  };
  host.MouseDown(1, 0, 0.0f, 0.0f);
  host.MouseDown(2, 1, 10.0f, 4.0f);
  host.MouseUp(1, 2, 10.5f, 4.99f);  // 157.5 and 74.85 twips
  host.MouseMove(0, 4, 3.0f, 0.0f);
  // Stops the test on a wrong count, since the loop below indexes four entries.
  ASSERT_EQ(log.events.size(), 4u);
  const struct {
    Kind kind;
    int16_t button, shift;
    float x, y;
  } expected[] = {{Kind::kMouseDown, 1, 0, 0, 0},
                  {Kind::kMouseDown, 2, 1, 150, 60},
                  {Kind::kMouseUp, 1, 2, 157, 74},
                  {Kind::kMouseMove, 0, 4, 45, 0}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log.events[i].kind, expected[i].kind);
    EXPECT_EQ(log.events[i].button, expected[i].button);
    EXPECT_EQ(log.events[i].shift, expected[i].shift);
    EXPECT_FLOAT_EQ(log.events[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(log.events[i].y, expected[i].y);
  }
}

TEST_F(ControlFrame, ClickAndHitTest) {
  host.Click();
  EXPECT_EQ(log.Count(Kind::kClick), 1);
  // The last point lies outside the 100 x 80 control and must get the same answer as those inside.
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {99.0f, 79.0f}, {-5.0f, 500.0f}}) {
    EXPECT_EQ(host.HitTest(x, y), 3);
  }
  // A disabled control gets no mouse input from its host.
  c().Enabled(false);
  host.Click();
  host.MouseDown(1, 0, 1, 1);
  EXPECT_EQ(log.Count(Kind::kClick), 1);
  // The one event is the click made while enabled; neither later input was logged.
  EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(ControlFrame, CreatingAndDestroyingLeavesNoGdiObject) {
  control.reset();  // the controls below are the host's only ones
  const auto before = gdi::GetLiveCounts();
  for (int i = 0; i < 3; ++i) {
    // Destroyed at the end of each pass, after one paint, so three full lifetimes must bring the
    // count back to its start.
    anigif::ucAniGIF c(host, nullptr);
    host.Paint();
  }
  EXPECT_EQ(gdi::GetLiveCounts().total(), before.total());
}

}  // namespace
