// The keys of the player window and of full screen.
#include "player/keys/key_actions.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

namespace player {
namespace {

// A key reaches the lookup as a key value plus a modifier mask, and Shift shows in both: Shift+F
// is GDK_KEY_F with kShift, not GDK_KEY_f, so letters need a row for each form.
TEST(KeyActions, EachKeyHasItsAction) {
  struct Case {
    guint key;
    guint modifiers;
    KeyAction expected;
  };
  constexpr guint kShift = GDK_SHIFT_MASK, kAlt = GDK_MOD1_MASK, kCtrl = GDK_CONTROL_MASK;
  // The mask decides as much as the key does: Left alone is SeekBack, with Alt it is Back, with
  // Ctrl it is None.
  const Case cases[] = {
      {GDK_KEY_space, 0, KeyAction::PlayPause},
      {GDK_KEY_f, 0, KeyAction::FullScreen},
      {GDK_KEY_F, kShift, KeyAction::FullScreen},
      {GDK_KEY_Return, 0, KeyAction::FullScreen},
      {GDK_KEY_KP_Enter, 0, KeyAction::FullScreen},
      {GDK_KEY_Escape, 0, KeyAction::LeaveFullScreen},
      {GDK_KEY_m, 0, KeyAction::Mute},
      {GDK_KEY_M, kShift, KeyAction::Mute},
      {GDK_KEY_Up, 0, KeyAction::VolumeUp},
      {GDK_KEY_Down, 0, KeyAction::VolumeDown},
      {GDK_KEY_Left, 0, KeyAction::SeekBack},
      {GDK_KEY_Right, 0, KeyAction::SeekForward},
      {GDK_KEY_Left, kAlt, KeyAction::Back},
      {GDK_KEY_BackSpace, 0, KeyAction::Back},
      {GDK_KEY_F5, 0, KeyAction::Reload},
      // Keys that are someone else's: none of the player's actions.
      {GDK_KEY_Right, kAlt, KeyAction::None},
      {GDK_KEY_space, kAlt, KeyAction::None},
      {GDK_KEY_f, kCtrl, KeyAction::None},
      {GDK_KEY_Left, kCtrl, KeyAction::None},
      {GDK_KEY_F5, kCtrl, KeyAction::None},
      {GDK_KEY_a, 0, KeyAction::None},
      {GDK_KEY_Tab, 0, KeyAction::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << gdk_keyval_name(c.key) << " with " << c.modifiers);
    // A mismatch here does not end the loop, so one run reports every wrong row, told apart by the
    // trace above.
    EXPECT_EQ(ActionForKey(c.key, c.modifiers), c.expected);
  }
}

TEST(KeyActions, NamesForTheStatusLines) {
  struct Case {
    KeyAction action;
    const char* name;
  };
  // Each element spells out Case because a range-for over a braced list must deduce one element
  // type; bare inner braces would not compile.
  for (const Case& c :
       {Case{KeyAction::PlayPause, "play-pause"}, Case{KeyAction::FullScreen, "full-screen"},
        Case{KeyAction::LeaveFullScreen, "leave-full-screen"}, Case{KeyAction::Mute, "mute"},
        Case{KeyAction::VolumeUp, "volume-up"}, Case{KeyAction::VolumeDown, "volume-down"},
        Case{KeyAction::SeekBack, "seek-back"}, Case{KeyAction::SeekForward, "seek-forward"},
        Case{KeyAction::Back, "back"}, Case{KeyAction::Reload, "reload"},
        Case{KeyAction::None, "none"}}) {
    EXPECT_EQ(KeyActionName(c.action), c.name);
  }
}

}  // namespace
}  // namespace player
