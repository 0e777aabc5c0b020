// The skin: a dark steel body, a title strip with the program's name, the two
// buttons the click areas lie over (minimise at 720, close at 760) and a frame
// around the player and channel-list areas.
#include "player/layoutgen/artwork.h"
#include "player/layoutgen/gif_writer.h"

namespace layoutgen {

namespace {
enum : uint8_t {
  kBodyFirst = 0,  // 0..63 body, dark to light
  kBodyLast = 63,
  kTitleFirst = 64,  // 64..95 title strip, light to dark
  kTitleLast = 95,
  kAccentFirst = 96,  // 96..127 cyan accent, dark to light
  kAccentLast = 127,
  kCloseFirst = 128,  // 128..159 red
  kCloseLast = 159,
  kGreyFirst = 160,  // 160..191 black to white
  kGreyLast = 191,
};

Palette SkinPalette() {
  Palette p{};
  Ramp(p, kBodyFirst, 64, {16, 21, 28}, {58, 74, 94});
  Ramp(p, kTitleFirst, 32, {72, 96, 122}, {28, 38, 51});
  Ramp(p, kAccentFirst, 32, {11, 110, 138}, {150, 232, 255});
  Ramp(p, kCloseFirst, 32, {90, 20, 20}, {236, 88, 88});
  Ramp(p, kGreyFirst, 32, {0, 0, 0}, {255, 255, 255});
  Ramp(p, 192, 63, {40, 52, 66}, {40, 52, 66});
  p[kTransparentIndex] = {255, 0, 255};
  return p;
}

// The pixels outside a corner circle of radius r become transparent.
void CutCorners(IndexCanvas& c, int r) {
  for (int y = 0; y < r; ++y) {
    for (int x = 0; x < r; ++x) {
      const double dx = r - x - 0.5, dy = r - y - 0.5;
      if (dx * dx + dy * dy <= static_cast<double>(r) * r) continue;
      c.Set(x, y, kTransparentIndex);
      c.Set(c.width() - 1 - x, y, kTransparentIndex);
      c.Set(x, c.height() - 1 - y, kTransparentIndex);
      c.Set(c.width() - 1 - x, c.height() - 1 - y, kTransparentIndex);
    }
  }
}
}  // namespace

std::vector<uint8_t> SkinGif() {
  IndexCanvas c(kSkinWidth, kSkinHeight, kBodyFirst);
  c.GradientRect(0, 0, kSkinWidth, kSkinHeight, kBodyLast - 20, kBodyFirst);
  c.GradientRect(0, 0, kSkinWidth, 41, kTitleFirst, kTitleLast);
  c.FillRect(0, 41, kSkinWidth, 1, kAccentFirst + 12);

  // The name in the title strip, with a shadow.
  c.Text(17, 12, 3, "VELMORA", kTitleLast);
  c.Text(16, 11, 3, "VELMORA", kAccentLast - 4);
  c.Text(150, 20, 2, "TV", kAccentFirst + 16);

  // Minimise (Image2(0) at 720, 0, 33 x 20) and close (Image2(1) at 760, 0, 33 x 20).
  c.FillRoundRect(722, 2, 29, 16, 4, kTitleLast - 6);
  c.FillRect(730, 12, 13, 2, kGreyLast - 4);
  c.FillRoundRect(762, 2, 29, 16, 4, kCloseFirst + 20);
  c.Line(771, 6, 781, 13, 2, kGreyLast);
  c.Line(781, 6, 771, 13, 2, kGreyLast);

  // Frames around the player (7, 44, 603 x 527) and the channel list (608, 44, 197 x 527).
  c.FrameRect(4, 42, 804, 532, 2, kAccentFirst + 6);
  c.FrameRect(6, 43, 801, 529, 1, kBodyFirst + 2);

  CutCorners(c, 5);

  GifStream gif;
  gif.width = kSkinWidth;
  gif.height = kSkinHeight;
  gif.palette = SkinPalette();
  gif.background = kTransparentIndex;
  GifImage image;
  image.pixels = c;
  image.delayCs = 0;
  image.disposal = 0;
  image.transparent = kTransparentIndex;
  gif.images.push_back(std::move(image));
  return EncodeGif(gif);
}

}  // namespace layoutgen
