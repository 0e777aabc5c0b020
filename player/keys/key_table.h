#pragma once
// The player's keys as data: which key, with which modifiers, does which
// action where. The window carries the actions out (Form1); the help text, the
// README's key table and the control bar's tooltips name the keys from here.
//
// A new key for an action is a row of the bindings (key_table.cpp), named in
// the action's `keys` when people should know it. A new action is also a row
// of kKeyActions, in the enum's order, and its handler in Form1.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace player {

enum class KeyAction : uint8_t {
  None,
  PlayPause,
  FullScreen,  // in and out
  LeaveFullScreen,
  Mute,  // on and off
  VolumeUp,
  VolumeDown,
  SeekBack,  // where the stream can seek
  SeekForward,
  Back,         // the web view's previous page
  Reload,       // the channel list again
  NextChannel,  // in the list's order, wrapping
  PreviousChannel,
  LastChannel,     // the channel watched before this one
  ChannelDigit,    // a digit of a channel's number
  Enter,           // tunes the number typed; else full screen
  Favourite,       // marks or unmarks the channel playing
  FavouritesOnly,  // zapping through favourites only, or all
  AudioTrack,      // the next audio track
  Subtitles,       // the next subtitle track, then off
  PictureShape,    // auto, 16:9, 4:3, fill
};

// Seconds Left and Right move; the volume step of Up and Down, in percent.
inline constexpr double kSeekStepSeconds = 10.0;
inline constexpr int kVolumeStepPercent = 5;

// What people and status lines call an action.
struct KeyActionInfo {
  KeyAction action;
  std::string_view name;  // in status lines: "play-pause"
  std::string_view keys;  // for people: "F or Enter"; variants (keypad, capitals) go unnamed
  // For people: "full screen". Empty: on the line of the action before, its
  // keys after a " / " ("Up / Down   volume").
  std::string_view does;
};

inline constexpr std::array kKeyActions = {
    KeyActionInfo{KeyAction::None, "none", "", ""},
    KeyActionInfo{KeyAction::PlayPause, "play-pause", "Space", "play / pause"},
    KeyActionInfo{KeyAction::FullScreen, "full-screen", "F", "full screen"},
    KeyActionInfo{KeyAction::LeaveFullScreen, "leave-full-screen", "Escape", "leave full screen"},
    KeyActionInfo{KeyAction::Mute, "mute", "M", "mute"},
    KeyActionInfo{KeyAction::VolumeUp, "volume-up", "Up or +", "volume"},
    KeyActionInfo{KeyAction::VolumeDown, "volume-down", "Down or -", ""},
    KeyActionInfo{KeyAction::SeekBack, "seek-back", "Left", "seek 10 s back / forward"},
    KeyActionInfo{KeyAction::SeekForward, "seek-forward", "Right", ""},
    KeyActionInfo{KeyAction::Back, "back", "Alt+Left, Backspace", "back in the channel list"},
    KeyActionInfo{KeyAction::Reload, "reload", "F5", "reload the channel list"},
    KeyActionInfo{KeyAction::NextChannel, "next-channel", "PageDown or Ctrl+Down", "next channel"},
    KeyActionInfo{KeyAction::PreviousChannel, "previous-channel", "PageUp or Ctrl+Up",
                  "previous channel"},
    KeyActionInfo{KeyAction::LastChannel, "last-channel", "L", "back to the channel before"},
    KeyActionInfo{KeyAction::ChannelDigit, "channel-digit", "0-9", "tune by number"},
    KeyActionInfo{KeyAction::Enter, "enter", "Enter",
                  "tune a typed number or focused link, else full screen"},
    KeyActionInfo{KeyAction::Favourite, "favourite", "*", "mark or unmark a favourite"},
    KeyActionInfo{KeyAction::FavouritesOnly, "favourites-only", "V",
                  "zap through favourites only, or all"},
    KeyActionInfo{KeyAction::AudioTrack, "audio-track", "A", "next audio track"},
    KeyActionInfo{KeyAction::Subtitles, "subtitles", "S", "next subtitles, then off"},
    KeyActionInfo{KeyAction::PictureShape, "picture-shape", "Z",
                  "picture shape: auto, 16:9, 4:3, fill"},
};
inline constexpr size_t kKeyActionCount = kKeyActions.size();

constexpr size_t KeyActionIndex(KeyAction action) {
  return static_cast<size_t>(action);
}

// Where a key does its action: while the picture is in the window, while it
// is full screen, or both.
enum KeyPlaces : uint8_t {
  kInWindow = 1,
  kInFullScreen = 2,
  kAnywhere = kInWindow | kInFullScreen,
};

// The modifiers a binding names (Control, Alt, Super, Meta); the others
// (Shift, Hyper, locks) do not change what a key does. A key held with a
// modifier no binding names is someone else's shortcut: no action.
uint32_t SignificantModifiers();

struct KeyBinding {
  uint32_t keyval;     // GDK key value
  uint32_t modifiers;  // exactly these of the significant modifiers are held
  KeyPlaces places;
  bool textFieldKeeps;  // a text field of the page with the focus keeps the key
  KeyAction action;
};

// Every binding, in no particular order; a key bound once per place.
std::span<const KeyBinding> KeyBindings();

// The situation a key is pressed in.
struct KeySituation {
  bool fullScreen = false;        // the picture is full screen
  bool textFieldFocused = false;  // a text field of the page has the focus
};

// The action of a key (a GDK key value) with the modifiers held (GDK's mask
// bits) in that situation; None for a key that is not the player's there.
KeyAction ActionForKey(uint32_t keyval, uint32_t modifiers, KeySituation situation);

// The digit 0..9 a key types (the row or the keypad), -1 for another key.
int DigitOfKey(uint32_t keyval);

// Whether the key leaves full screen whatever modifiers are held: the
// full-screen window's own way out when the window's keys left it alone.
bool LeavesFullScreen(uint32_t keyval);

// The action's name in status lines ("play-pause", "full-screen", ...).
std::string_view KeyActionName(KeyAction action);

// The keys of an action for people ("F or Enter").
std::string_view KeyNames(KeyAction action);

// The text with each "{action-name}" replaced by that action's keys:
// "Play ({play-pause})" is "Play (Space)". Braces around anything else stay.
std::string WithKeyNames(std::string_view text);

// The help's lines of keys, in the order of kKeyActions: {"Up / Down", "volume"}.
struct KeyHelpLine {
  std::string keys;
  std::string does;
  bool operator==(const KeyHelpLine&) const = default;
};
std::vector<KeyHelpLine> KeyHelpLines();

}  // namespace player
