// The window icon: a small television with two antennas.
#include "player/tools/artwork.h"
#include "player/tools/index_canvas.h"
#include "player/tools/palette.h"

namespace layoutgen {

player::IconImage WindowIcon() {
  Palette p{};
  Ramp(p, 0, 64, {10, 16, 32}, {60, 80, 120});     // body
  Ramp(p, 64, 64, {10, 64, 96}, {127, 232, 255});  // screen
  Ramp(p, 128, 64, {128, 48, 0}, {255, 208, 64});  // antenna tips
  // Takes 63 entries, 192 to 254, so index 255 stays out of the greys.
  Ramp(p, 192, 63, {0, 0, 0}, {255, 255, 255});    // greys
  p[kTransparentIndex] = {0, 0, 0};

  IndexCanvas c(kIconSize, kIconSize, kTransparentIndex);
  // The antennas come first because the body, from row 8 down, paints over their shared foot at
  // row 9.
  c.Line(16, 9, 9, 2, 1, 40);
  c.Line(16, 9, 23, 2, 1, 40);
  c.FillDisc(9, 2, 1, 190);
  c.FillDisc(23, 2, 1, 190);
  c.FillRoundRect(1, 8, 30, 21, 4, 48);
  c.GradientRect(4, 11, 24, 15, 120, 70);
  c.FillRect(10, 29, 12, 2, 30);

  player::IconImage icon;
  icon.width = kIconSize;
  icon.height = kIconSize;
  for (size_t i = 0; i < p.size(); ++i) {
    // Packs the colour as 0xRRGGBB: {10, 16, 32} becomes 0x0A1020.
    icon.palette[i] = uint32_t{p[i].r} << 16 | uint32_t{p[i].g} << 8 | p[i].b;
  }
  icon.indexes = c.pixels();
  icon.transparent.resize(icon.indexes.size());
  for (size_t i = 0; i < icon.indexes.size(); ++i) {
    // Goes by index, not by colour, so the black at the start of the greys stays opaque although
    // the transparent entry is black too.
    icon.transparent[i] = icon.indexes[i] == kTransparentIndex ? 1 : 0;
  }
  return icon;
}

}  // namespace layoutgen
