#pragma once
// GDK's button numbers and modifier masks in the control's terms: buttons 1
// left, 2 right, 4 middle; shift 1, ctrl 2, alt 4.
#include <gdk/gdk.h>

#include <cstdint>

namespace gtkhost {

inline constexpr int16_t kLeftButton = 1;
inline constexpr int16_t kRightButton = 2;
inline constexpr int16_t kMiddleButton = 4;

// The single button of a press or release; 0 for buttons the control has no name for.
int16_t ButtonOf(guint gdkButton);
// The buttons held in a modifier state (for pointer motion).
int16_t ButtonsHeld(guint state);
int16_t ShiftOf(guint state);

}  // namespace gtkhost
