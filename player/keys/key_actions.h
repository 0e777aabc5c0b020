#pragma once
// What a key does in the player window and in full screen: the keys a person
// watching expects, as plain actions the window carries out.
#include <cstdint>
#include <string_view>

namespace player {

enum class KeyAction {
  None,
  PlayPause,        // Space
  FullScreen,       // F, Enter: in and out
  LeaveFullScreen,  // Escape
  Mute,             // M: on and off
  VolumeUp,         // Up
  VolumeDown,       // Down
  SeekBack,         // Left: 10 s back where the stream can seek
  SeekForward,      // Right: 10 s on
  Back,             // Alt+Left, Backspace: the web view's previous page
  Reload,           // F5: the channel list again
};

// Seconds Left and Right move; the volume step of Up and Down, in percent.
inline constexpr double kSeekStepSeconds = 10.0;
inline constexpr int kVolumeStepPercent = 5;

// The action of a key (a GDK key value) with the modifiers held (GDK's mask
// bits). Control and Super keep their own meanings: no action with them.
KeyAction ActionForKey(uint32_t keyval, uint32_t modifiers);

// The action's name in status lines ("play-pause", "full-screen", ...).
std::string_view KeyActionName(KeyAction action);

}  // namespace player
