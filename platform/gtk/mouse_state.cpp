/*
 * Translates GDK button numbers and modifier masks into the small bit values the control takes,
 * one event button at a time or as a combined state.
 */
#include "platform/gtk/mouse_state.h"

namespace gtkhost {

int16_t ButtonOf(guint gdkButton) {
  switch (gdkButton) {
    case GDK_BUTTON_PRIMARY:
      return kLeftButton;
    case GDK_BUTTON_SECONDARY:
      return kRightButton;
    case GDK_BUTTON_MIDDLE:
      return kMiddleButton;
    default:
      return 0;
  }
}

// GDK counts the middle button as 2 and the right as 3, so the order crosses here: buttons 1 and 3
// held give 1 | 2 = 3.
int16_t ButtonsHeld(guint state) {
  int16_t buttons = 0;
  if (state & GDK_BUTTON1_MASK) buttons |= kLeftButton;
  if (state & GDK_BUTTON3_MASK) buttons |= kRightButton;
  if (state & GDK_BUTTON2_MASK) buttons |= kMiddleButton;
  return buttons;
}

int16_t ShiftOf(guint state) {
  int16_t shift = 0;
  if (state & GDK_SHIFT_MASK) shift |= 1;
  if (state & GDK_CONTROL_MASK) shift |= 2;
  if (state & GDK_MOD1_MASK) shift |= 4;
  return shift;
}

}  // namespace gtkhost
