// The logo animation: a television with the program's name under it. The
// first image paints everything; the next ones light the antenna tips, add a
// twinkle and fill a signal meter bar by bar, and the loop starts over.
#include <array>

#include "player/tools/artwork.h"
#include "player/tools/gif_writer.h"

namespace layoutgen {

namespace {
enum : uint8_t {
  kNightFirst = 0,  // 0..63 background, dark to light
  kNightLast = 63,
  kCyanFirst = 64,  // 64..127 screen and lettering
  kCyanLast = 127,
  kAmberFirst = 128,  // 128..159 antenna lights
  kAmberLast = 159,
  kGreenFirst = 160,  // 160..191 signal meter
  kGreenLast = 191,
  kGreyFirst = 192,  // 192..223 black to white
  kGreyLast = 223,
};

constexpr int kTvX = 170, kTvY = 110, kTvW = 260, kTvH = 190;
constexpr std::array<std::array<int, 2>, 2> kTips = {{{240, 44}, {360, 44}}};
constexpr int kTipRadius = 9;
constexpr int kBars = 8;
constexpr int kBarX = 462, kBarBottom = 296, kBarW = 10, kBarGap = 5;

Palette LogoPalette() {
  Palette p{};
  Ramp(p, kNightFirst, 64, {8, 12, 26}, {30, 44, 76});
  Ramp(p, kCyanFirst, 64, {8, 56, 84}, {150, 236, 255});
  Ramp(p, kAmberFirst, 32, {110, 40, 0}, {255, 214, 80});
  Ramp(p, kGreenFirst, 32, {16, 60, 24}, {110, 250, 120});
  Ramp(p, kGreyFirst, 32, {0, 0, 0}, {255, 255, 255});
  Ramp(p, 224, 31, {90, 16, 24}, {240, 80, 90});
  p[kTransparentIndex] = {0, 0, 0};
  return p;
}

int BarHeight(int i) {
  return 18 + i * 16;
}

IndexCanvas FirstImage() {
  IndexCanvas c(kLogoWidth, kLogoHeight, kNightFirst);
  c.GradientRect(0, 0, kLogoWidth, kLogoHeight, kNightFirst + 4, kNightLast - 8);

  // Antennas and their unlit tips.
  c.Line(300, kTvY, kTips[0][0], kTips[0][1], 4, kGreyFirst + 18);
  c.Line(300, kTvY, kTips[1][0], kTips[1][1], 4, kGreyFirst + 18);
  for (const auto& tip : kTips) c.FillDisc(tip[0], tip[1], kTipRadius, kAmberFirst + 2);

  // Body, screen with scan lines, stand.
  c.FillRoundRect(kTvX, kTvY, kTvW, kTvH, 22, kCyanFirst + 14);
  c.FillRoundRect(kTvX + 8, kTvY + 8, kTvW - 16, kTvH - 16, 16, kNightFirst + 2);
  c.GradientRect(kTvX + 20, kTvY + 20, kTvW - 40, kTvH - 40, kCyanFirst + 40, kCyanFirst + 6);
  for (int y = kTvY + 22; y < kTvY + kTvH - 20; y += 4) {
    c.FillRect(kTvX + 20, y, kTvW - 40, 1, kCyanFirst + 4);
  }
  c.FillRect(270, kTvY + kTvH, 60, 12, kCyanFirst + 10);
  c.FillRect(240, kTvY + kTvH + 12, 120, 6, kCyanFirst + 14);

  // A play mark on the screen.
  for (int i = 0; i < 40; ++i) c.FillRect(282 + i, 178 + i / 2, 1, 40 - i, kGreyLast - 2);

  // The signal meter, unlit.
  for (int i = 0; i < kBars; ++i) {
    const int h = BarHeight(i);
    c.FillRect(kBarX + i * (kBarW + kBarGap), kBarBottom - h, kBarW, h, kGreenFirst + 2);
  }

  const int nameScale = 8;
  const int nameX = (kLogoWidth - TextWidth("VELMORA", nameScale)) / 2;
  c.Text(nameX + 4, 344 + 4, nameScale, "VELMORA", kNightFirst);
  c.Text(nameX, 344, nameScale, "VELMORA", kCyanLast - 6);
  const int tagScale = 3;
  c.Text((kLogoWidth - TextWidth("LIVE TV", tagScale)) / 2, 420, tagScale, "LIVE TV",
         kCyanFirst + 30);
  return c;
}

// A patch of the given picture; the pixels where `keep` says no stay transparent.
template <typename Keep>
GifImage Patch(const IndexCanvas& lit, int x, int y, int w, int h, int delayCs, Keep keep) {
  GifImage image;
  image.left = x;
  image.top = y;
  image.pixels = IndexCanvas(w, h, kTransparentIndex);
  for (int yy = 0; yy < h; ++yy) {
    for (int xx = 0; xx < w; ++xx) {
      if (keep(x + xx, y + yy)) image.pixels.Set(xx, yy, lit.At(x + xx, y + yy));
    }
  }
  image.delayCs = delayCs;
  image.disposal = 1;
  image.transparent = kTransparentIndex;
  return image;
}

GifImage Pixel(int x, int y, uint8_t index, int delayCs) {
  GifImage image;
  image.left = x;
  image.top = y;
  image.pixels = IndexCanvas(1, 1, index);
  image.delayCs = delayCs;
  image.disposal = 1;
  image.transparent = kTransparentIndex;
  return image;
}
}  // namespace

std::vector<uint8_t> LogoGif() {
  GifStream gif;
  gif.width = kLogoWidth;
  gif.height = kLogoHeight;
  gif.palette = LogoPalette();
  gif.background = kTransparentIndex;
  gif.loops = 0;

  const IndexCanvas first = FirstImage();
  GifImage image1;
  image1.pixels = first;
  image1.delayCs = 50;
  image1.disposal = 1;
  image1.transparent = kTransparentIndex;
  gif.images.push_back(std::move(image1));

  // Images 2..4: the antenna tips light up, left, right, then both brighter.
  IndexCanvas lit = first;
  auto insideTip = [](int cx, int cy) {
    return [cx, cy](int x, int y) {
      return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= kTipRadius * kTipRadius;
    };
  };
  const int box = 2 * kTipRadius + 1;
  lit.FillDisc(kTips[0][0], kTips[0][1], kTipRadius, kAmberLast - 8);
  gif.images.push_back(Patch(lit, kTips[0][0] - kTipRadius, kTips[0][1] - kTipRadius, box, box, 50,
                             insideTip(kTips[0][0], kTips[0][1])));
  lit.FillDisc(kTips[1][0], kTips[1][1], kTipRadius, kAmberLast - 8);
  gif.images.push_back(Patch(lit, kTips[1][0] - kTipRadius, kTips[1][1] - kTipRadius, box, box, 50,
                             insideTip(kTips[1][0], kTips[1][1])));
  for (const auto& tip : kTips) lit.FillDisc(tip[0], tip[1], kTipRadius - 3, kAmberLast);
  const int spanX = kTips[0][0] - kTipRadius;
  gif.images.push_back(Patch(lit, spanX, kTips[0][1] - kTipRadius,
                             kTips[1][0] + kTipRadius + 1 - spanX, box, 50, [&](int x, int y) {
                               return insideTip(kTips[0][0], kTips[0][1])(x, y) ||
                                      insideTip(kTips[1][0], kTips[1][1])(x, y);
                             }));

  // Image 5: a one-pixel twinkle on the screen's corner.
  gif.images.push_back(Pixel(kTvX + 24, kTvY + 24, kGreyLast, 20));

  // Images 6..13: the signal meter fills bar by bar.
  for (int i = 0; i < kBars; ++i) {
    const int h = BarHeight(i);
    const int x = kBarX + i * (kBarW + kBarGap);
    lit.GradientRect(x, kBarBottom - h, kBarW, h, kGreenLast, kGreenFirst + 12);
    gif.images.push_back(
        Patch(lit, x, kBarBottom - h, kBarW, h, 20, [](int, int) { return true; }));
  }

  // Image 14: a second twinkle, one pixel again.
  gif.images.push_back(Pixel(kTvX + kTvW - 25, kTvY + kTvH - 25, kGreyLast, 20));
  return EncodeGif(gif);
}

}  // namespace layoutgen
