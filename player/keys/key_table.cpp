/*
 * Turns key presses into player actions by scanning a constant table of bindings, and words those
 * actions for people from the rows of kKeyActions. A press goes through ActionForKey, which drops
 * the modifiers that do not count and looks for a row with the same key and modifiers that Applies
 * accepts in the situation. Names, tooltip texts and help lines go the other way, from an action
 * to its info row, found by index or by name. Nothing here changes at run time, so the calls need
 * no order.
 */
#include "player/keys/key_table.h"

#include <gdk/gdk.h>

namespace player {

namespace {

// Info uses the enum value as an index into kKeyActions, so a row in the wrong place would give an
// action another one's name and keys. Checked at compile time, such a slip stops the build.
constexpr bool ActionsInEnumOrder() {
  for (size_t i = 0; i < kKeyActions.size(); ++i) {
    if (KeyActionIndex(kKeyActions[i].action) != i) return false;
  }
  return true;
}
static_assert(ActionsInEnumOrder(), "kKeyActions holds each action at its enum value");

constexpr uint32_t kAlt = GDK_MOD1_MASK;
constexpr uint32_t kControl = GDK_CONTROL_MASK;

// Everything works in the window and in full screen unless said otherwise; a
// text field of the page keeps every key it would type or move in.
constexpr KeyBinding kBindings[] = {
    {GDK_KEY_space, 0, kAnywhere, true, KeyAction::PlayPause},
    {GDK_KEY_f, 0, kAnywhere, true, KeyAction::FullScreen},
    {GDK_KEY_F, 0, kAnywhere, true, KeyAction::FullScreen},
    {GDK_KEY_Return, 0, kAnywhere, true, KeyAction::Enter},
    {GDK_KEY_KP_Enter, 0, kAnywhere, true, KeyAction::Enter},
    {GDK_KEY_Escape, 0, kInFullScreen, true, KeyAction::LeaveFullScreen},
    {GDK_KEY_m, 0, kAnywhere, true, KeyAction::Mute},
    {GDK_KEY_M, 0, kAnywhere, true, KeyAction::Mute},
    {GDK_KEY_Up, 0, kAnywhere, true, KeyAction::VolumeUp},
    {GDK_KEY_KP_Up, 0, kAnywhere, true, KeyAction::VolumeUp},
    {GDK_KEY_Down, 0, kAnywhere, true, KeyAction::VolumeDown},
    {GDK_KEY_KP_Down, 0, kAnywhere, true, KeyAction::VolumeDown},
    {GDK_KEY_Left, 0, kAnywhere, true, KeyAction::SeekBack},
    {GDK_KEY_KP_Left, 0, kAnywhere, true, KeyAction::SeekBack},
    {GDK_KEY_Right, 0, kAnywhere, true, KeyAction::SeekForward},
    {GDK_KEY_KP_Right, 0, kAnywhere, true, KeyAction::SeekForward},
    {GDK_KEY_Left, kAlt, kAnywhere, true, KeyAction::Back},
    {GDK_KEY_KP_Left, kAlt, kAnywhere, true, KeyAction::Back},
    {GDK_KEY_BackSpace, 0, kAnywhere, true, KeyAction::Back},
    {GDK_KEY_F5, 0, kAnywhere, true, KeyAction::Reload},
    {GDK_KEY_plus, 0, kAnywhere, true, KeyAction::VolumeUp},
    {GDK_KEY_KP_Add, 0, kAnywhere, true, KeyAction::VolumeUp},
    {GDK_KEY_minus, 0, kAnywhere, true, KeyAction::VolumeDown},
    {GDK_KEY_KP_Subtract, 0, kAnywhere, true, KeyAction::VolumeDown},
    {GDK_KEY_Page_Down, 0, kAnywhere, true, KeyAction::NextChannel},
    {GDK_KEY_KP_Page_Down, 0, kAnywhere, true, KeyAction::NextChannel},
    {GDK_KEY_Down, kControl, kAnywhere, true, KeyAction::NextChannel},
    {GDK_KEY_Page_Up, 0, kAnywhere, true, KeyAction::PreviousChannel},
    {GDK_KEY_KP_Page_Up, 0, kAnywhere, true, KeyAction::PreviousChannel},
    {GDK_KEY_Up, kControl, kAnywhere, true, KeyAction::PreviousChannel},
    {GDK_KEY_l, 0, kAnywhere, true, KeyAction::LastChannel},
    {GDK_KEY_L, 0, kAnywhere, true, KeyAction::LastChannel},
    {GDK_KEY_0, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_1, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_2, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_3, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_4, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_5, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_6, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_7, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_8, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_9, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_KP_0, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_KP_1, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_KP_2, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_KP_3, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_KP_4, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_KP_5, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_KP_6, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_KP_7, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_KP_8, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_KP_9, 0, kAnywhere, true, KeyAction::ChannelDigit},
    {GDK_KEY_asterisk, 0, kAnywhere, true, KeyAction::Favourite},
    {GDK_KEY_KP_Multiply, 0, kAnywhere, true, KeyAction::Favourite},
    {GDK_KEY_v, 0, kAnywhere, true, KeyAction::FavouritesOnly},
    {GDK_KEY_V, 0, kAnywhere, true, KeyAction::FavouritesOnly},
    {GDK_KEY_a, 0, kAnywhere, true, KeyAction::AudioTrack},
    {GDK_KEY_A, 0, kAnywhere, true, KeyAction::AudioTrack},
    {GDK_KEY_s, 0, kAnywhere, true, KeyAction::Subtitles},
    {GDK_KEY_S, 0, kAnywhere, true, KeyAction::Subtitles},
    {GDK_KEY_z, 0, kAnywhere, true, KeyAction::PictureShape},
    {GDK_KEY_Z, 0, kAnywhere, true, KeyAction::PictureShape},
};

// The text field test overrides the place. Otherwise the situation picks one place bit: Escape's
// row has only kInFullScreen (2), so in the window 2 & 1 is 0 and the row does not apply.
bool Applies(const KeyBinding& b, KeySituation situation) {
  if (b.textFieldKeeps && situation.textFieldFocused) return false;
  return (b.places & (situation.fullScreen ? kInFullScreen : kInWindow)) != 0;
}

// A value beyond the table gets the None row, so the caller still has a valid reference: the name
// "none" and no keys.
const KeyActionInfo& Info(KeyAction action) {
  const size_t i = KeyActionIndex(action);
  return i < kKeyActions.size() ? kKeyActions[i] : kKeyActions[0];
}

}  // namespace

// GDK already puts Shift into a letter's key value (Shift+f arrives as GDK_KEY_F), which is why
// letters have a row for each case.
uint32_t SignificantModifiers() {
  return GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK;
}

std::span<const KeyBinding> KeyBindings() {
  return kBindings;
}

KeyAction ActionForKey(uint32_t keyval, uint32_t modifiers, KeySituation situation) {
  // Lock bits left in the mask would break the exact comparison below. For Ctrl+Space held is
  // GDK_CONTROL_MASK, no Space row has that, and the result is None.
  const uint32_t held = modifiers & SignificantModifiers();
  for (const KeyBinding& b : kBindings) {
    if (b.keyval == keyval && b.modifiers == held && Applies(b, situation)) return b.action;
  }
  return KeyAction::None;
}

int DigitOfKey(uint32_t keyval) {
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>(keyval - GDK_KEY_0);
  // The keypad digits are an unbroken run of key values, like the row's, so GDK_KEY_KP_7 gives 7
  // by subtraction.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) {
    return static_cast<int>(keyval - GDK_KEY_KP_0);
  }
  return -1;
}

bool LeavesFullScreen(uint32_t keyval) {
  for (const KeyBinding& b : kBindings) {
    // Neither modifiers nor focus count here, so Ctrl+Escape qualifies although ActionForKey gives
    // None for it.
    if (b.keyval == keyval && b.action == KeyAction::LeaveFullScreen) return true;
  }
  return false;
}

std::string_view KeyActionName(KeyAction action) {
  return Info(action).name;
}

std::string_view KeyNames(KeyAction action) {
  return Info(action).keys;
}

// In "Play ({play-pause})" open is 6 and close is 17: "Play (" is copied, "Space" replaces the
// braces, and the ")" from position 18 follows after the loop.
std::string WithKeyNames(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('{', at);
    const size_t close = open == std::string_view::npos ? open : text.find('}', open);
    // close is also npos when no '{' was found, so one test ends the loop for either missing
    // brace, and the rest is copied unchanged.
    if (close == std::string_view::npos) break;
    out += text.substr(at, open - at);
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const KeyActionInfo* named = nullptr;
    for (const KeyActionInfo& info : kKeyActions) {
      if (info.action != KeyAction::None && info.name == name) named = &info;
    }
    if (named != nullptr) {
      out += named->keys;
    } else {
      out += text.substr(open, close + 1 - open);
    }
    at = close + 1;
  }
  if (at < text.size()) out += text.substr(at);
  return out;
}

std::vector<KeyHelpLine> KeyHelpLines() {
  std::vector<KeyHelpLine> lines;
  for (const KeyActionInfo& info : kKeyActions) {
    if (info.action == KeyAction::None) continue;
    // Volume down has an empty `does`, so its keys join the line before: "Up or + / Down or -"
    // with "volume". The test for empty lines keeps back() from being called on an empty vector.
    if (info.does.empty() && !lines.empty()) {
      lines.back().keys += " / ";
      lines.back().keys += info.keys;
    } else {
      lines.push_back({std::string(info.keys), std::string(info.does)});
    }
  }
  return lines;
}

}  // namespace player
