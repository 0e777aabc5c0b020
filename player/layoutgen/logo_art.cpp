// The logo animation: an emblem in the top-left corner of the picture (a
// small television with its antenna, a signal meter and a "LIVE" badge) and
// nothing elsewhere, so that the channel playing behind it stays in view. The
// first image covers the whole screen but is transparent outside the emblem;
// the next ones light the antenna tips, add a twinkle and fill the meter bar
// by bar, and the loop starts over.
#include <array>

#include "player/layoutgen/artwork.h"
#include "player/layoutgen/gif_writer.h"

namespace layoutgen {

namespace {
enum : uint8_t {
  kNightFirst = 0,  // 0..63 panel, dark to light
  kNightLast = 63,
  kCyanFirst = 64,  // 64..127 television and lettering
  kCyanLast = 127,
  kAmberFirst = 128,  // 128..159 antenna lights
  kAmberLast = 159,
  kGreenFirst = 160,  // 160..191 signal meter
  kGreenLast = 191,
  kGreyFirst = 192,  // 192..223 black to white
  kGreyLast = 223,
  kRedFirst = 224,  // 224..254 the "LIVE" badge
};

// The emblem's panel; everything drawn lies inside it.
constexpr int kPanelX = 12, kPanelY = 12, kPanelW = 204, kPanelH = 134;
constexpr int kTvX = 26, kTvY = 52, kTvW = 80, kTvH = 56;
constexpr int kMastX = kTvX + kTvW / 2;
constexpr std::array<std::array<int, 2>, 2> kTips = {{{kMastX - 18, 26}, {kMastX + 18, 26}}};
constexpr int kTipRadius = 5;
constexpr int kBars = 8;
constexpr int kBarX = 122, kBarBottom = 112, kBarW = 7, kBarGap = 3;
constexpr int kBadgeX = 26, kBadgeY = 120, kBadgeW = 66, kBadgeH = 20;

Palette LogoPalette() {
  Palette p{};
  Ramp(p, kNightFirst, 64, {8, 12, 26}, {30, 44, 76});
  Ramp(p, kCyanFirst, 64, {8, 56, 84}, {150, 236, 255});
  Ramp(p, kAmberFirst, 32, {110, 40, 0}, {255, 214, 80});
  Ramp(p, kGreenFirst, 32, {16, 60, 24}, {110, 250, 120});
  Ramp(p, kGreyFirst, 32, {0, 0, 0}, {255, 255, 255});
  Ramp(p, kRedFirst, 31, {120, 12, 20}, {250, 70, 80});
  p[kTransparentIndex] = {0, 0, 0};
  return p;
}

int BarHeight(int i) {
  return 10 + i * 7;
}

IndexCanvas FirstImage() {
  IndexCanvas c(kLogoWidth, kLogoHeight, kTransparentIndex);

  // The panel: a dark rounded plate with a thin light rim, so the emblem reads
  // over any picture.
  c.FillRoundRect(kPanelX, kPanelY, kPanelW, kPanelH, 16, kCyanFirst + 22);
  c.FillRoundRect(kPanelX + 2, kPanelY + 2, kPanelW - 4, kPanelH - 4, 14, kNightFirst + 2);
  c.GradientRect(kPanelX + 8, kPanelY + 8, kPanelW - 16, kPanelH - 16, kNightFirst + 4,
                 kNightFirst + 22);

  // Antenna and its unlit tips.
  c.Line(kMastX, kTvY, kTips[0][0], kTips[0][1], 2, kGreyFirst + 20);
  c.Line(kMastX, kTvY, kTips[1][0], kTips[1][1], 2, kGreyFirst + 20);
  for (const auto& tip : kTips) c.FillDisc(tip[0], tip[1], kTipRadius, kAmberFirst + 4);

  // Body, screen with scan lines, stand.
  c.FillRoundRect(kTvX, kTvY, kTvW, kTvH, 9, kCyanFirst + 18);
  c.FillRoundRect(kTvX + 4, kTvY + 4, kTvW - 8, kTvH - 8, 6, kNightFirst + 1);
  c.GradientRect(kTvX + 8, kTvY + 8, kTvW - 16, kTvH - 16, kCyanFirst + 42, kCyanFirst + 8);
  for (int y = kTvY + 9; y < kTvY + kTvH - 8; y += 3) {
    c.FillRect(kTvX + 8, y, kTvW - 16, 1, kCyanFirst + 6);
  }
  c.FillRect(kMastX - 8, kTvY + kTvH, 16, 4, kCyanFirst + 12);
  c.FillRect(kMastX - 18, kTvY + kTvH + 4, 36, 3, kCyanFirst + 18);

  // A play mark on the screen.
  for (int i = 0; i < 16; ++i) {
    c.FillRect(kMastX - 6 + i, kTvY + 20 + i / 2, 1, 16 - (i / 2) * 2, kGreyLast - 1);
  }

  // The signal meter, unlit.
  for (int i = 0; i < kBars; ++i) {
    const int h = BarHeight(i);
    c.FillRect(kBarX + i * (kBarW + kBarGap), kBarBottom - h, kBarW, h, kGreenFirst + 3);
  }

  // The "LIVE" badge, and the name beside it.
  c.FillRoundRect(kBadgeX, kBadgeY, kBadgeW, kBadgeH, 6, kRedFirst + 22);
  c.FillDisc(kBadgeX + 9, kBadgeY + kBadgeH / 2, 3, kGreyLast);
  c.Text(kBadgeX + 16, kBadgeY + 3, 2, "LIVE", kGreyLast);
  c.Text(kBarX - 2, kBadgeY + 4, 2, "VELMORA", kCyanLast - 8);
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
  gif.images.push_back(Pixel(kTvX + 10, kTvY + 10, kGreyLast, 20));

  // Images 6..13: the signal meter fills bar by bar.
  for (int i = 0; i < kBars; ++i) {
    const int h = BarHeight(i);
    const int x = kBarX + i * (kBarW + kBarGap);
    lit.GradientRect(x, kBarBottom - h, kBarW, h, kGreenLast, kGreenFirst + 12);
    gif.images.push_back(
        Patch(lit, x, kBarBottom - h, kBarW, h, 20, [](int, int) { return true; }));
  }

  // Image 14: a second twinkle, one pixel again.
  gif.images.push_back(Pixel(kTvX + kTvW - 11, kTvY + kTvH - 11, kGreyLast, 20));
  return EncodeGif(gif);
}

}  // namespace layoutgen
