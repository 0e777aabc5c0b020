#pragma once
// The small animations the palette and export tests load into a control, and
// the colours the control holds for a slot.
#include <cstdint>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "tests/support/gif_builder.h"

namespace palette_test {

// Slot s's colours as the control holds them.
inline std::vector<int32_t> SlotColors(const anigif::ucAniGIF& control, int32_t slot) {
  const anigif::ColorTableSet& t = control.ColorTableData();
  const int32_t n = t.Entry(256, slot);
  return std::vector<int32_t>(t.SlotData(slot), t.SlotData(slot) + n);
}

// Frame pixels with every index of a table of `colors` colours, in a pattern
// that differs per frame and is not symmetric (so a flip shows).
inline std::vector<uint8_t> FramePattern(int w, int h, int colors, int frame) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      p[static_cast<size_t>(y) * w + x] =
          static_cast<uint8_t>((x * 7 + y * y * 3 + frame * 5) % colors);
    }
  }
  return p;
}

// Three 8 x 6 frames, 100 ms each: frames 1 and 3 coloured by a 256-colour
// global table, frame 2 by a local table of 4 colours (slot 1).
inline std::vector<uint8_t> ThreeFrameGif() {
  testsupport::GifBuilder g;
  g.Header(8, 6, testsupport::RampTable(256, 1)).Loop(0);
  for (int k = 0; k < 3; ++k) {
    testsupport::ImageSpec s;
    s.width = 8;
    s.height = 6;
    if (k == 1) s.localTable = testsupport::RampTable(4, 2);
    s.pixels = FramePattern(8, 6, k == 1 ? 4 : 256, k);
    g.Control(0, 10);
    g.Image(s);
  }
  g.Trailer();
  return g.Bytes();
}

// Two 5 x 4 frames with local tables only: slot 0 holds no colours.
inline std::vector<uint8_t> NoGlobalTableGif() {
  testsupport::GifBuilder g;
  g.Signature().ScreenPacked(5, 4, 0x00);
  for (int k = 0; k < 2; ++k) {
    testsupport::ImageSpec s;
    s.width = 5;
    s.height = 4;
    s.localTable = testsupport::RampTable(8, static_cast<uint8_t>(3 + k));
    s.pixels = FramePattern(5, 4, 8, k);
    g.Control(0, 10);
    g.Image(s);
  }
  g.Trailer();
  return g.Bytes();
}

// One 4 x 4 frame of index 1 under a 2-colour global table.
inline std::vector<uint8_t> OneFrameTwoColorGif() {
  testsupport::GifBuilder g;
  g.Header(4, 4, {{10, 20, 30}, {200, 100, 50}});
  g.SolidImage(0, 0, 4, 4, 1);
  g.Trailer();
  return g.Bytes();
}

}  // namespace palette_test
