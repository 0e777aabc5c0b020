#pragma once
// The toolkit for the player's tests without a window of the program: GTK on a
// virtual X server of the test program's own, GStreamer with a silent audio
// sink. Started once per test program.

namespace player {

// False when no X server could be started for GTK.
bool EnsureToolkit();

}  // namespace player
