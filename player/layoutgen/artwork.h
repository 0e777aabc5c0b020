#pragma once
// The pictures of the stored layout, drawn from code: the skin that covers the
// window, the window icon and the logo animation that ucAniGIF1 stores.
#include <cstdint>
#include <vector>

#include "player/layout/icon_file.h"

namespace layoutgen {

inline constexpr int kSkinWidth = 810;
inline constexpr int kSkinHeight = 575;
inline constexpr int kLogoWidth = 599;
inline constexpr int kLogoHeight = 464;
inline constexpr int kLogoFrames = 14;
inline constexpr int kIconSize = 32;
inline constexpr int kTransparentIndex = 255;

// A single-image GIF89a of 810 x 575 with a 256-colour global table and
// transparent index 255 (the pixels outside the window's rounded corners).
std::vector<uint8_t> SkinGif();

// size x size (32 x 32 for the window) with 256 colours; transparent around
// the drawing. Other sizes draw the same shapes at their own scale.
player::IconImage WindowIcon(int size = kIconSize);

// The sizes of the desktop icon installed into the icon theme.
inline constexpr int kDesktopIconSizes[] = {16, 32, 48, 128, 256};

// A GIF89a of 599 x 464 with a 256-colour global table, background index 255,
// a loop extension with count 0 and 14 images, each with a graphic control
// extension (disposal 1, transparent index 255); delays 50 for the first four
// images and 20 for the rest. Image 1 covers the screen, the rest are patches.
std::vector<uint8_t> LogoGif();

}  // namespace layoutgen
