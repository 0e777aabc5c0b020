// The window icon: a small television with two antennas.
#include "player/layoutgen/artwork.h"
#include "player/layoutgen/index_canvas.h"
#include "player/layoutgen/palette.h"

namespace layoutgen {

namespace {
// A coordinate of the 32-pixel drawing at another size, rounded to the nearest
// pixel; at 32 every value stays as drawn.
struct Scale {
  int size;
  int operator()(int v) const { return (v * size + kIconSize / 2) / kIconSize; }
  int Length(int v) const { return (*this)(v) > 0 ? (*this)(v) : 1; }
};
}  // namespace

player::IconImage WindowIcon(int size) {
  const Scale s{size};
  Palette p{};
  Ramp(p, 0, 64, {10, 16, 32}, {60, 80, 120});     // body
  Ramp(p, 64, 64, {10, 64, 96}, {127, 232, 255});  // screen
  Ramp(p, 128, 64, {128, 48, 0}, {255, 208, 64});  // antenna tips
  Ramp(p, 192, 63, {0, 0, 0}, {255, 255, 255});    // greys
  p[kTransparentIndex] = {0, 0, 0};

  IndexCanvas c(size, size, kTransparentIndex);
  c.Line(s(16), s(9), s(9), s(2), s.Length(1), 40);
  c.Line(s(16), s(9), s(23), s(2), s.Length(1), 40);
  c.FillDisc(s(9), s(2), s.Length(1), 190);
  c.FillDisc(s(23), s(2), s.Length(1), 190);
  c.FillRoundRect(s(1), s(8), s.Length(30), s.Length(21), s.Length(4), 48);
  c.GradientRect(s(4), s(11), s.Length(24), s.Length(15), 120, 70);
  c.FillRect(s(10), s(29), s.Length(12), s.Length(2), 30);

  player::IconImage icon;
  icon.width = size;
  icon.height = size;
  for (size_t i = 0; i < p.size(); ++i) {
    icon.palette[i] = uint32_t{p[i].r} << 16 | uint32_t{p[i].g} << 8 | p[i].b;
  }
  icon.indexes = c.pixels();
  icon.transparent.resize(icon.indexes.size());
  for (size_t i = 0; i < icon.indexes.size(); ++i) {
    icon.transparent[i] = icon.indexes[i] == kTransparentIndex ? 1 : 0;
  }
  return icon;
}

}  // namespace layoutgen
