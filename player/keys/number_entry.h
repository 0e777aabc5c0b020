#pragma once
// Typing a channel's number: the digits come one by one, are shown as they
// come ("Channel 12_"), and are taken when the viewer presses Enter or stops
// typing for a moment (the window's timer). Pure, no toolkit.
#include <string>

namespace player {

// How long the player waits for the next digit before it tunes.
inline constexpr unsigned kNumberEntryMs = 1500;
// The longest number typed; a further digit starts a new number.
inline constexpr size_t kNumberEntryDigits = 5;

class NumberEntry {
 public:
  // Adds a digit 0..9 (anything else is ignored).
  void Digit(int digit);
  bool Active() const { return !digits_.empty(); }
  // "Channel 12_" while digits are typed, empty otherwise.
  std::string Shown() const;
  // The digits typed, and the entry cleared.
  std::string Take();
  void Clear() { digits_.clear(); }

 private:
  std::string digits_;
};

}  // namespace player
