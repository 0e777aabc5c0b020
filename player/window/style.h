#pragma once
// The look of the player's own widgets (media area, control bar, messages),
// installed once for the screen.
namespace player {

void InstallStyle();

}  // namespace player
