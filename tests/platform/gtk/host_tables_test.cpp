// The GTK host's small translation tables: pointer buttons and modifiers,
// pointer shapes, twips.
#include <gtest/gtest.h>

#include "platform/gtk/cursor_shape.h"
#include "platform/gtk/mouse_state.h"
#include "platform/gtk/twips.h"

namespace gtkhost {
namespace {

TEST(MouseState, ButtonsAndModifiersInTheControlsTerms) {
  EXPECT_EQ(ButtonOf(1), kLeftButton);
  EXPECT_EQ(ButtonOf(3), kRightButton);
  EXPECT_EQ(ButtonOf(2), kMiddleButton);
  EXPECT_EQ(ButtonOf(8), 0) << "a side button has no name";
  EXPECT_EQ(ButtonsHeld(0), 0);
  // The three button masks are independent bits of one state word, so holding all of them gives
  // the full set, 7.
  EXPECT_EQ(ButtonsHeld(GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK), 7);
  EXPECT_EQ(ButtonsHeld(GDK_BUTTON3_MASK), kRightButton);
  EXPECT_EQ(ShiftOf(GDK_SHIFT_MASK), 1);
  // Shift is 1, so these two fill the bits above it: 2 + 4 = 6.
  EXPECT_EQ(ShiftOf(GDK_CONTROL_MASK | GDK_MOD1_MASK), 6);
  // Lock and held buttons share the GDK state word with the modifiers and must be masked out.
  EXPECT_EQ(ShiftOf(GDK_LOCK_MASK | GDK_BUTTON1_MASK), 0);
}

TEST(CursorShape, KnownShapesHaveThemeNames) {
  EXPECT_TRUE(IsPointerShape(0));
  EXPECT_EQ(CursorName(0), nullptr) << "the default is the parent's";
  EXPECT_STREQ(CursorName(2), "crosshair");
  EXPECT_STREQ(CursorName(11), "wait");
  EXPECT_STREQ(CursorName(15), "all-scroll");
  EXPECT_TRUE(IsPointerShape(kPointerCustom));
  // A null name does not mean an unknown shape; IsPointerShape has to tell the two apart.
  EXPECT_EQ(CursorName(kPointerCustom), nullptr);
  for (int16_t p : {-1, 16, 50, 98, 100}) EXPECT_FALSE(IsPointerShape(p)) << p;
}

TEST(Twips, FifteenPerPixelRoundedHalfToEven) {
  EXPECT_FLOAT_EQ(kTwipsPerPixel, 15.0f);
  struct Case {
    double twips;
    int32_t pixels;
  };
  // 2950 / 15 is 196.67 and gives 197; the ties 1.5 and 2.5 both go to the even 2, and -1.5 goes
  // to -2.
  for (const Case& c : {Case{12165, 811}, Case{8640, 576}, Case{2950, 197}, Case{7900, 527},
                        Case{7.5, 0}, Case{22.5, 2}, Case{37.5, 2}, Case{-22.5, -2}}) {
    EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
  }
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
}

}  // namespace
}  // namespace gtkhost
