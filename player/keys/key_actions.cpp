/*
 * Maps a key press to a player action, and an action to a fixed name. ActionForKey settles the
 * modifiers first and then looks at the key alone, so Shift and the lock keys matter only through
 * the keyval they produce. Both functions are plain lookups without state; carrying the action out
 * is left to the caller.
 */
#include "player/keys/key_actions.h"

#include <gdk/gdk.h>

namespace player {

KeyAction ActionForKey(uint32_t keyval, uint32_t modifiers) {
  if (modifiers & (GDK_CONTROL_MASK | GDK_SUPER_MASK | GDK_META_MASK)) return KeyAction::None;
  const bool alt = (modifiers & GDK_MOD1_MASK) != 0;
  if (alt) {
    // Alt claims the key whatever it is, so Alt+Return gives None and not FullScreen.
    return keyval == GDK_KEY_Left || keyval == GDK_KEY_KP_Left ? KeyAction::Back : KeyAction::None;
  }
  switch (keyval) {
    case GDK_KEY_space:
      return KeyAction::PlayPause;
    case GDK_KEY_f:
    // Shift or Caps Lock changes the keyval, so both cases of a letter are listed.
    case GDK_KEY_F:
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return KeyAction::FullScreen;
    case GDK_KEY_Escape:
      return KeyAction::LeaveFullScreen;
    case GDK_KEY_m:
    case GDK_KEY_M:
      return KeyAction::Mute;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return KeyAction::VolumeUp;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return KeyAction::VolumeDown;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return KeyAction::SeekBack;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return KeyAction::SeekForward;
    case GDK_KEY_BackSpace:
      return KeyAction::Back;
    case GDK_KEY_F5:
      return KeyAction::Reload;
    default:
      return KeyAction::None;
  }
}

std::string_view KeyActionName(KeyAction action) {
  switch (action) {
    case KeyAction::None:
      return "none";
    case KeyAction::PlayPause:
      return "play-pause";
    case KeyAction::FullScreen:
      return "full-screen";
    case KeyAction::LeaveFullScreen:
      return "leave-full-screen";
    case KeyAction::Mute:
      return "mute";
    case KeyAction::VolumeUp:
      return "volume-up";
    case KeyAction::VolumeDown:
      return "volume-down";
    case KeyAction::SeekBack:
      return "seek-back";
    case KeyAction::SeekForward:
      return "seek-forward";
    case KeyAction::Back:
      return "back";
    case KeyAction::Reload:
      return "reload";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn about an unnamed action.
  return "none";
}

}  // namespace player
