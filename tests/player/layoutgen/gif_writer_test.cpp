/*
 * Encodes small streams and checks them both byte by byte and through giflib, a decoder
 * independent of the writer. TwoImages builds the stream the tests share: a first image that fills
 * the 5 x 4 screen and a one-pixel patch. The tests change its loop count or its patch and encode
 * it again.
 */
#include "player/layoutgen/gif_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "tests/support/giflib_slurp.h"

namespace layoutgen {
namespace {

GifStream TwoImages() {
  GifStream s;
  s.width = 5;
  s.height = 4;
  for (int i = 0; i < 256; ++i) {
    // Red rises while blue falls, so swapped channels would show: entry 10 is 0x0A00F5, as checked
    // below.
    s.palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)};
  }
  s.background = 255;
  s.loops = 0;
  GifImage first;
  first.pixels = IndexCanvas(5, 4, 0);
  for (int y = 0; y < 4; ++y) {
    // Gives each pixel its own index, the largest being 4 * 40 + 3 = 163, so none meets the
    // transparent index 255.
    for (int x = 0; x < 5; ++x) first.pixels.Set(x, y, static_cast<uint8_t>(x * 40 + y));
  }
  first.delayCs = 50;
  first.transparent = 255;
  s.images.push_back(first);
  GifImage patch;
  // Column 4 and row 3 are the last pixel of the 5 x 4 screen, the furthest place a patch can
  // take.
  patch.left = 4;
  patch.top = 3;
  patch.pixels = IndexCanvas(1, 1, 255);
  patch.delayCs = 20;
  patch.disposal = 1;
  patch.transparent = 255;
  s.images.push_back(patch);
  return s;
}

TEST(GifWriter, WritesWhatGiflibReadsBack) {
  const std::vector<uint8_t> bytes = EncodeGif(TwoImages());
  // The signature takes 6 bytes and the screen descriptor 7, so byte 10, the descriptor's flags,
  // can be read.
  ASSERT_GE(bytes.size(), 13u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  // The top bit announces a global table; the low three bits hold 7, for 2 to the power of 7 + 1 =
  // 256 entries.
  EXPECT_EQ(bytes[10] & 0x87, 0x87) << "a global table of 256 entries";
  const testsupport::SlurpedGif gif = testsupport::SlurpWithGiflib(bytes);
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.screenWidth, 5);
  EXPECT_EQ(gif.screenHeight, 4);
  EXPECT_EQ(gif.background, 255);
  ASSERT_EQ(gif.images.size(), 2u);
  const auto& a = gif.images[0];
  EXPECT_EQ(a.indexes, TwoImages().images[0].pixels.pixels());
  EXPECT_EQ(a.delayCs, 50);
  // TwoImages never sets a disposal on the first image, so this 1 is what an image gets without
  // asking.
  EXPECT_EQ(a.disposal, 1);
  EXPECT_EQ(a.transparentIndex, 255);
  EXPECT_FALSE(a.localTable);
  EXPECT_EQ(a.colors.size(), 256u);
  EXPECT_EQ(a.colors[10], 0x0A00F5u);
  const auto& b = gif.images[1];
  EXPECT_EQ((std::vector<int>{b.left, b.top, b.width, b.height}), (std::vector<int>{4, 3, 1, 1}));
  EXPECT_EQ(b.delayCs, 20);
}

TEST(GifWriter, LoopExtensionCarriesTheCountOrIsLeftOut) {
  GifStream s = TwoImages();
  s.loops = 0x1234;
  const std::vector<uint8_t> looped = EncodeGif(s);
  const std::string netscape = "NETSCAPE2.0";
  auto at = std::search(looped.begin(), looped.end(), netscape.begin(), netscape.end());
  ASSERT_NE(at, looped.end());
  // Moves past the name to the sub-block: its length 3, the id 1, then the count with the low byte
  // first, so 0x1234 is stored as 0x34, 0x12.
  const size_t i = static_cast<size_t>(at - looped.begin()) + netscape.size();
  EXPECT_EQ((std::vector<int>{looped[i], looped[i + 1], looped[i + 2], looped[i + 3]}),
            (std::vector<int>{3, 1, 0x34, 0x12}));
  s.loops.reset();
  const std::vector<uint8_t> once = EncodeGif(s);
  EXPECT_EQ(std::search(once.begin(), once.end(), netscape.begin(), netscape.end()), once.end());
}

TEST(GifWriter, RefusesImagesOutsideTheScreen) {
  // In turn: right edge at 1 + 5 = 6 on a screen 5 wide, bottom at 1 + 4 = 5 on one 4 high, a
  // negative left, and a width of nothing.
  for (auto [left, top, w, h] : {std::array{1, 0, 5, 4}, std::array{0, 1, 5, 4},
                                 std::array{-1, 0, 1, 1}, std::array{0, 0, 0, 1}}) {
    GifStream s = TwoImages();
    s.images[1].left = left;
    s.images[1].top = top;
    s.images[1].pixels = IndexCanvas(w, h, 0);
    EXPECT_THROW(EncodeGif(s), GifWriteError) << left << "," << top << " " << w << "x" << h;
  }
}

}  // namespace
}  // namespace layoutgen
