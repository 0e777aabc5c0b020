/*
 * Lays random frames side by side in one 8-bit strip, exports them one at a time with
 * EncodeStripFrame and reads the streams back with giflib. MakeStrip keeps a separate copy of each
 * frame's pixels as the expected answer, and TablesWithSlots supplies the colours; both draw from
 * fixed seeds, so a failure repeats. The last test uses rectangles and strips that cannot give a
 * frame, where StripFrameView and EncodeStripFrame must refuse alike.
 */
#include "anigif/palette/strip_frame.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/anigif/palette/gif_decoders.h"

namespace anigif::palette {
namespace {

using palette_test::DecodeWithGiflib;

// A strip as the frame builder leaves it: frames side by side, top-aligned, in
// 8-bit rows padded to whole 32-bit words; rows below a shorter frame hold 0xEE.
struct TestStrip {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  bool bottomUp = true;
  std::vector<uint8_t> bits;
  std::vector<GifFrame> frames;
  std::vector<std::vector<uint8_t>> pixels;  // each frame's own pixels, top row first

  // The sign of the height carries the row order, positive for bottom-up and negative for
  // top-down. The pointer leads into this strip's own bits, so the geometry must not outlive the
  // strip.
  StripGeometry Geometry() const { return {width, bottomUp ? height : -height, 8, bits.data()}; }
  uint8_t& At(int32_t x, int32_t yFromTop) {
    // In a bottom-up strip 12 rows high, row 0 from the top is memory row 11.
    const int32_t memRow = bottomUp ? height - 1 - yFromTop : yFromTop;
    return bits[static_cast<size_t>(memRow * stride + x)];
  }
};

TestStrip MakeStrip(const std::vector<std::pair<int32_t, int32_t>>& sizes, bool bottomUp,
                    uint32_t seed) {
  TestStrip s;
  s.bottomUp = bottomUp;
  for (const auto& [w, h] : sizes) {
    GifFrame f;
    f.Width = w;
    f.Height = h;
    f.Offset = s.width;
    s.frames.push_back(f);
    s.width += w;
    s.height = std::max(s.height, h);
  }
  // Widths 10, 3, 21 and 5 add up to 39, which gives a stride of 40 and one padding byte per row.
  s.stride = (s.width + 3) / 4 * 4;
  // The pixels need a second pass because At uses the final stride and height. The filler 0xEE is
  // 238 and pixel values stay below 200, so a filler byte that leaks into an export cannot pass
  // for a pixel.
  s.bits.assign(static_cast<size_t>(s.stride * s.height), 0xEE);
  std::mt19937 rng(seed);
  for (const GifFrame& f : s.frames) {
    std::vector<uint8_t> own;
    for (int32_t y = 0; y < f.Height; ++y) {
      for (int32_t x = 0; x < f.Width; ++x) {
        const uint8_t v = static_cast<uint8_t>(rng() % 200);
        s.At(f.Offset + x, y) = v;
        own.push_back(v);
      }
    }
    s.pixels.push_back(std::move(own));
  }
  return s;
}

ColorTableSet TablesWithSlots(int32_t slots, uint32_t seed) {
  ColorTableSet t;
  t.GrowTo(slots - 1);
  std::mt19937 rng(seed);
  for (int32_t s = 0; s < slots; ++s) {
    for (int32_t e = 0; e < 256; ++e) t.Entry(e, s) = static_cast<int32_t>(rng() & 0xFFFFFF);
    // Entry 256 of a slot follows its colours 0 to 255 and holds how many of them count.
    t.Entry(256, s) = 256;
  }
  return t;
}

TEST(StripFrame, EachFrameExportsOnlyItsOwnPixelsFromTheTopRows) {
  for (bool bottomUp : {true, false}) {
    SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
    // The strip is 12 rows high, so the one-row frame has 11 rows of filler below it that must
    // stay out of its export.
    TestStrip s = MakeStrip({{10, 7}, {3, 12}, {21, 1}, {5, 12}}, bottomUp, 3);
    const ColorTableSet tables = TablesWithSlots(3, 4);
    for (size_t k = 0; k < s.frames.size(); ++k) {
      // Frame 3 wraps round to slot 0, so two frames share one table.
      s.frames[k].ColorTableSlot = static_cast<int32_t>(k % 3);
      const auto decoded = DecodeWithGiflib(EncodeStripFrame(s.Geometry(), s.frames[k], tables));
      ASSERT_TRUE(decoded) << "frame " << k;
      EXPECT_EQ(decoded->width, s.frames[k].Width);
      EXPECT_EQ(decoded->height, s.frames[k].Height);
      EXPECT_EQ(decoded->indexes, s.pixels[k]) << "frame " << k;
      const int32_t slot = s.frames[k].ColorTableSlot;
      for (int32_t e = 0; e < 256; ++e) {
        ASSERT_EQ(decoded->colors[static_cast<size_t>(e)],
                  static_cast<uint32_t>(tables.Entry(e, slot)))
            << "frame " << k << " colour " << e;
      }
    }
  }
}

TEST(StripFrame, TransparencyAndColourCountComeFromTheFrameAndItsSlot) {
  TestStrip s = MakeStrip({{4, 4}}, true, 5);
  ColorTableSet tables = TablesWithSlots(2, 6);
  // Entries 2 to 255 keep their random colours; only the count hides them from the export.
  tables.Entry(256, 1) = 2;
  s.frames[0].ColorTableSlot = 1;
  s.frames[0].Transparent = 1;
  // Index 9 lies past the slot's two colours and must still come through as the transparent one.
  s.frames[0].TransIndex = 9;
  const std::vector<uint8_t> gif = EncodeStripFrame(s.Geometry(), s.frames[0], tables);
  const auto decoded = DecodeWithGiflib(gif);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->transparentIndex, 9);
  EXPECT_EQ(decoded->colors[0], static_cast<uint32_t>(tables.Entry(0, 1)));
  EXPECT_EQ(decoded->colors[1], static_cast<uint32_t>(tables.Entry(1, 1)));
  EXPECT_EQ(decoded->colors[2], 0u);  // beyond the slot's two colours
  // A slot that does not exist leaves the table black but still gives the picture.
  s.frames[0].ColorTableSlot = 5;
  const auto black = DecodeWithGiflib(EncodeStripFrame(s.Geometry(), s.frames[0], tables));
  ASSERT_TRUE(black);
  EXPECT_EQ(black->indexes, s.pixels[0]);
  for (uint32_t c : black->colors) ASSERT_EQ(c, 0u);
}

TEST(StripFrame, NoViewOfAFrameOutsideTheStrip) {
  const TestStrip s = MakeStrip({{6, 5}, {6, 3}}, true, 7);
  struct Case {
    const char* name;
    StripGeometry strip;
    int32_t offset, width, height;
  };
  const StripGeometry g = s.Geometry();
  for (const Case& c : {
           // Offset 6 plus width 6 ends exactly at the strip's width of 12, which is allowed;
           // offset 7 would need a 13th column. INT32_MAX plus 6 does not fit in 32 bits, so that
           // case catches a bounds sum that overflows.
           Case{"fits", g, 6, 6, 3},
           Case{"reaches past the right edge", g, 7, 6, 3},
           Case{"taller than the strip", g, 0, 6, 6},
           Case{"negative offset", g, -1, 6, 3},
           Case{"no width", g, 0, 0, 3},
           Case{"no height", g, 0, 6, 0},
           Case{"offset near the 32-bit limit", g, INT32_MAX, 6, 3},
           Case{"a 24-bit strip", StripGeometry{g.width, g.height, 24, g.bits}, 0, 6, 3},
           Case{"no pixel memory", StripGeometry{g.width, g.height, 8, nullptr}, 0, 6, 3},
           Case{"a strip without rows", StripGeometry{g.width, 0, 8, g.bits}, 0, 6, 3},
       }) {
    GifFrame f;
    f.Offset = c.offset;
    f.Width = c.width;
    f.Height = c.height;
    // The expectation hangs on this name, so renaming that case turns its result round.
    const bool fits = std::string(c.name) == "fits";
    EXPECT_EQ(StripFrameView(c.strip, f).has_value(), fits) << c.name;
    EXPECT_EQ(EncodeStripFrame(c.strip, f, TablesWithSlots(1, 1)).empty(), !fits) << c.name;
  }
}

}  // namespace
}  // namespace anigif::palette
