/*
 * Puts icons through EncodeIcon and DecodeIcon and compares every field, checks the conversion to
 * ARGB, and feeds the decoder files it must refuse. Checkers builds the pictures the tests start
 * from. Each refused file is a good encoding that was cut short or had one byte changed.
 */
#include "player/layout/icon_file.h"

#include <gtest/gtest.h>

#include "player/layout/form_description.h"

namespace player {
namespace {

IconImage Checkers(int w, int h) {
  IconImage icon;
  icon.width = w;
  icon.height = h;
  // Only the last entry outgrows 24 bits: 255 * 0x010203 is 0x10100FD, which the mask cuts to
  // 0x0100FD.
  for (size_t i = 0; i < 256; ++i) icon.palette[i] = static_cast<uint32_t>(i * 0x010203) & 0xFFFFFF;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The step of 7 a row makes neighbouring rows differ, so swapped or flipped rows show up.
      icon.indexes.push_back(static_cast<uint8_t>(x + 7 * y));
      icon.transparent.push_back((x + y) % 3 == 0 ? 1 : 0);
    }
  }
  return icon;
}

TEST(IconFile, RoundTripsPixelsPaletteAndMask) {
  // Widths whose rows need padding in both masks.
  for (int w : {1, 7, 9, 32, 33}) {
    SCOPED_TRACE(w);
    const IconImage icon = Checkers(w, 5);
    const std::vector<uint8_t> bytes = EncodeIcon(icon);
    const IconImage back = DecodeIcon(bytes);
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.height, 5);
    EXPECT_EQ(back.palette, icon.palette);
    EXPECT_EQ(back.indexes, icon.indexes);
    EXPECT_EQ(back.transparent, icon.transparent);
  }
}

TEST(IconFile, ArgbIsClearWhereTransparentAndOpaqueElsewhere) {
  IconImage icon = Checkers(2, 1);
  icon.palette[0] = 0x123456;
  icon.palette[1] = 0xABCDEF;
  icon.indexes = {0, 1};
  icon.transparent = {1, 0};
  // Index 0 has the colour 0x123456, yet its pixel comes out as plain 0: transparency drops the
  // colour as well as the alpha.
  EXPECT_EQ(icon.Argb(), (std::vector<uint32_t>{0x00000000, 0xFFABCDEF}));
}

TEST(IconFile, RefusesOtherIconsAndCutFiles) {
  const std::vector<uint8_t> good = EncodeIcon(Checkers(32, 32));
  // Cuts inside the 6-byte header, right after the 16-byte directory entry (6 + 16 = 22), and one
  // byte short of the 40-byte bitmap header's end at 62.
  for (size_t n : {size_t{0}, size_t{5}, size_t{22}, size_t{61}, good.size() - 1}) {
    EXPECT_THROW(DecodeIcon(std::span(good.data(), n)), LayoutError) << n;
  }
  auto twoImages = good;
  twoImages[4] = 2;
  EXPECT_THROW(DecodeIcon(twoImages), LayoutError);
  auto fourBits = good;
  fourBits[12] = 4;
  EXPECT_THROW(DecodeIcon(fourBits), LayoutError);
  auto farOffset = good;
  // Byte 21 is the high byte of the image offset, so the offset now points about 2 GB in.
  farOffset[21] = 0x7F;
  EXPECT_THROW(DecodeIcon(farOffset), LayoutError);
  auto cursor = good;
  cursor[2] = 2;  // type 2 is a cursor file
  EXPECT_THROW(DecodeIcon(cursor), LayoutError);
  EXPECT_THROW(EncodeIcon(IconImage{}), LayoutError);
}

}  // namespace
}  // namespace player
