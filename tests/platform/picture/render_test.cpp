/*
 * Draws small GIF pictures into DIB targets and compares every target pixel with a formula over
 * the source indexes. Most tests follow one path: a GifSpec is encoded and loaded by Load, drawn
 * through RenderUpright or Render, and checked by ExpectPixels. Where the GIF and the target both
 * use the index table, a pixel reads back as its colour index, so a misplaced pixel is visible as
 * a wrong number. Targets are often filled beforehand with a marker value, which shows what a call
 * left alone. The tests cover orientation, scaling, clipping, extreme extents, transparency,
 * colour matching and refused calls.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/picture/picture.h"
#include "tests/platform/picture/dib_target.h"
#include "tests/platform/picture/egif_fixture.h"

namespace {

using picture_test::DibTarget;
using picture_test::GifSpec;
using picture_test::IndexColourTable;
using picture_test::IndexTable;
using picture_test::RampTable;
using picture_test::Rgb;
using picture_test::WriteGif;

// Must differ from the indexes that a test draws. Numbered images here have at most 57 pixels, so
// their indexes stay well below it.
constexpr uint32_t kUntouched = 0xEE;

// A w x h image whose pixel x,y has index 1 + y * w + x, on a screen of its size,
// coloured with the index table so that each pixel lands as its index.
GifSpec Numbered(int w, int h) {
  GifSpec spec;
  spec.screenWidth = spec.width = w;
  spec.screenHeight = spec.height = h;
  spec.globalTable = IndexTable(256);
  // Numbering from 1 keeps index 0 out of the image. The cast would wrap beyond 255 pixels, and
  // indexes would then no longer be unique.
  for (int i = 0; i < w * h; ++i) spec.indexes.push_back(static_cast<uint8_t>(1 + i));
  return spec;
}

uint32_t IndexAt(const GifSpec& spec, int x, int y) {
  return spec.indexes[y * spec.width + x];
}

picture::PicturePtr Load(const GifSpec& spec) {
  const std::vector<uint8_t> bytes = WriteGif(spec);
  return picture::LoadPicture(bytes.data(), bytes.size());
}

bool RenderUpright(const picture::Picture& pic, const DibTarget& target, int x, int y, int cx,
                   int cy) {
  // HIMETRIC y grows upwards from the bottom edge, so the source starts at the top edge, at
  // Height(), and extends by a negative height. The x, y, cx and cy arguments are target pixels.
  return pic.Render(target.dc(), x, y, cx, cy, 0, pic.Height(), pic.Width(), -pic.Height());
}

// Expected target contents as a function of the target position.
template <typename Expected>
void ExpectPixels(const DibTarget& target, Expected expected) {
  // Stops after five wrong pixels, so that a fully wrong picture does not flood the log.
  int failures = 0;
  for (int y = 0; y < target.height() && failures < 5; ++y) {
    for (int x = 0; x < target.width() && failures < 5; ++x) {
      const uint32_t want = expected(x, y);
      if (target.Pixel(x, y) != want) {
        ++failures;
        ADD_FAILURE() << "at " << x << "," << y << ": " << target.Pixel(x, y) << ", expected "
                      << want;
      }
    }
  }
}

TEST(Render, UprightIntoIndexTablesOfBothRowOrders) {
  const GifSpec spec = Numbered(5, 3);
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    DibTarget target(5, 3, 8, topDown, IndexColourTable());
    target.Fill(kUntouched);
    ASSERT_TRUE(RenderUpright(*pic, target, 0, 0, 5, 3));
    ExpectPixels(target, [&](int x, int y) { return IndexAt(spec, x, y); });
  }
}

TEST(Render, InterlacedRowsArePutInPlace) {
  // The passes carry rows 0, 8, 16, then 4, 12, then 2, 6, 10, 14, 18, then the nine odd rows: 3 +
  // 2 + 5 + 9 = 19.
  GifSpec spec = Numbered(3, 19);  // every pass of the interlace and a short last group
  spec.interlace = true;
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  DibTarget target(3, 19, 8, false, IndexColourTable());
  ASSERT_TRUE(RenderUpright(*pic, target, 0, 0, 3, 19));
  ExpectPixels(target, [&](int x, int y) { return IndexAt(spec, x, y); });
}

TEST(Render, PositiveSourceHeightDrawsUpsideDown) {
  const GifSpec spec = Numbered(4, 3);
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  DibTarget target(4, 3, 8, false, IndexColourTable());
  // The source begins at the bottom edge and runs upwards, so target row 0 shows row 2 of the
  // picture.
  ASSERT_TRUE(pic->Render(target.dc(), 0, 0, 4, 3, 0, 0, pic->Width(), pic->Height()));
  ExpectPixels(target, [&](int x, int y) { return IndexAt(spec, x, 2 - y); });
}

TEST(Render, NegativeDestinationWidthMirrors) {
  const GifSpec spec = Numbered(4, 3);
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  DibTarget target(4, 3, 8, false, IndexColourTable());
  // The destination starts at x = 4 and runs left over columns 3 to 0, so target column 0 shows
  // source column 3.
  ASSERT_TRUE(RenderUpright(*pic, target, 4, 0, -4, 3));
  ExpectPixels(target, [&](int x, int y) { return IndexAt(spec, 3 - x, y); });
}

TEST(Render, ScalesNearestNeighbour) {
  const GifSpec spec = Numbered(4, 4);
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  {
    SCOPED_TRACE("enlarged 3x");
    DibTarget target(12, 12, 8, false, IndexColourTable());
    ASSERT_TRUE(RenderUpright(*pic, target, 0, 0, 12, 12));
    ExpectPixels(target, [&](int x, int y) { return IndexAt(spec, x / 3, y / 3); });
  }
  {
    SCOPED_TRACE("halved: each target pixel takes the source pixel under its centre");
    const GifSpec big = Numbered(8, 6);
    picture::PicturePtr bigPic = Load(big);
    ASSERT_NE(bigPic, nullptr);
    DibTarget target(4, 3, 8, false, IndexColourTable());
    ASSERT_TRUE(RenderUpright(*bigPic, target, 0, 0, 4, 3));
    // The centre of target column x lies at (x + 0.5) * 8 / 4 = 2x + 1 in the source, so column 0
    // takes source column 1 and not 0. Rows follow the same rule.
    ExpectPixels(target, [&](int x, int y) { return IndexAt(big, 2 * x + 1, 2 * y + 1); });
  }
}

TEST(Render, DrawsThePartOfThePictureNamedInHimetric) {
  const GifSpec spec = Numbered(4, 4);
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  const int half = pic->Width() / 2;  // 106 HIMETRIC for 4 pixels: the half is 53, two pixels
  // The width must be even, or the half would not fall exactly between the second and third
  // pixels.
  ASSERT_EQ(pic->Width(), 2 * half);
  DibTarget target(5, 5, 8, false, IndexColourTable());
  target.Fill(kUntouched);
  // The top-right quarter: x from the middle, y from the top edge down by half.
  ASSERT_TRUE(pic->Render(target.dc(), 1, 2, 2, 2, half, pic->Height(), half, -half));
  // The 2 x 2 destination at 1,2 leaves a margin in the 5 x 5 target. Its first pixel shows source
  // column 2 of row 0.
  ExpectPixels(target, [&](int x, int y) {
    const bool inside = x >= 1 && x < 3 && y >= 2 && y < 4;
    return inside ? IndexAt(spec, 2 + (x - 1), y - 2) : kUntouched;
  });
}

TEST(Render, ClipsToTheTarget) {
  const GifSpec spec = Numbered(4, 3);
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  DibTarget target(4, 3, 8, false, IndexColourTable());
  target.Fill(kUntouched);
  // Starting at -2,-1 cuts off two columns and one row, so target pixel 0,0 shows source pixel 2,1
  // and only a 2 x 2 corner is drawn.
  ASSERT_TRUE(RenderUpright(*pic, target, -2, -1, 4, 3));
  ExpectPixels(target, [&](int x, int y) {
    return x < 2 && y < 2 ? IndexAt(spec, x + 2, y + 1) : kUntouched;
  });

  target.Fill(kUntouched);
  // A draw that clipping leaves empty still succeeds, unlike one whose own extents are zero.
  EXPECT_TRUE(RenderUpright(*pic, target, 100, 0, 4, 3));  // wholly outside: nothing to draw
  EXPECT_TRUE(RenderUpright(*pic, target, 0, -50, 4, 3));
  ExpectPixels(target, [](int, int) { return kUntouched; });
}

TEST(Render, HugeExtentsAreComputedExactly) {
  const GifSpec spec = Numbered(4, 3);
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  DibTarget target(3, 2, 8, false, IndexColourTable());
  // The picture stretched over INT_MAX pixels: the visible corner is its top-left pixel.
  ASSERT_TRUE(RenderUpright(*pic, target, 0, 0, INT_MAX, INT_MAX));
  // Each source column now spans about 537 million target columns, so the three visible ones all
  // fall into the first.
  ExpectPixels(target, [&](int, int) { return IndexAt(spec, 0, 0); });
  // Source coordinates far outside the picture draw nothing.
  target.Fill(kUntouched);
  // The source x range runs from INT_MIN up to INT_MIN + INT_MAX = -1, which ends left of the
  // picture. INT_MIN as a height cannot be negated in 32 bits, so the arithmetic needs a wider
  // type.
  ASSERT_TRUE(pic->Render(target.dc(), 0, 0, 3, 2, INT_MIN, INT_MAX, INT_MAX, INT_MIN));
  ExpectPixels(target, [](int, int) { return kUntouched; });
}

TEST(Render, WideTargetsAreDrawnAcrossTheirWholeWidth) {
  const GifSpec spec = Numbered(7, 1);
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  // 70000 columns are more than 16 bits can count, so a column number cut to 16 bits would show as
  // a wrong index.
  DibTarget target(70000, 1, 8, false, IndexColourTable());
  ASSERT_TRUE(RenderUpright(*pic, target, 0, 0, 70000, 1));  // 10000 columns per pixel
  ExpectPixels(target, [&](int x, int) { return IndexAt(spec, x / 10000, 0); });
}

TEST(Render, TransparentPixelsLeaveTheTargetUntouched) {
  GifSpec spec = Numbered(4, 3);
  // In rows of four these are the pixels 1,0 and 2,1 and 3,2, a diagonal with one transparent
  // pixel per row. Index 200 occurs nowhere else in the image, whose other indexes end at 12.
  spec.indexes[1] = spec.indexes[6] = spec.indexes[11] = 200;
  spec.transparentIndex = 200;
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  DibTarget target(4, 3, 8, false, IndexColourTable());
  target.Fill(kUntouched);
  ASSERT_TRUE(RenderUpright(*pic, target, 0, 0, 4, 3));
  ExpectPixels(target, [&](int x, int y) {
    const uint32_t index = IndexAt(spec, x, y);
    return index == 200 ? kUntouched : index;
  });

  spec.transparentIndex = -1;  // the same pixels with the transparency flag clear
  picture::PicturePtr opaque = Load(spec);
  ASSERT_NE(opaque, nullptr);
  target.Fill(kUntouched);
  ASSERT_TRUE(RenderUpright(*opaque, target, 0, 0, 4, 3));
  ExpectPixels(target, [&](int x, int y) { return IndexAt(spec, x, y); });
}

TEST(Render, PixelsOutsideTheImageAreNotDrawn) {
  GifSpec spec;
  spec.screenWidth = 5;
  spec.screenHeight = 4;
  spec.left = 1;
  spec.top = 2;
  spec.width = 3;
  spec.height = 2;
  spec.globalTable = IndexTable(16);
  // The 3 x 2 image at 1,2 covers columns 1 to 3 and rows 2 to 3 of the 5 x 4 screen; the rest of
  // the screen has no pixels of its own.
  spec.indexes = {1, 2, 3, 4, 5, 6};
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  DibTarget target(5, 4, 8, true, IndexColourTable());
  target.Fill(kUntouched);
  ASSERT_TRUE(RenderUpright(*pic, target, 0, 0, 5, 4));
  ExpectPixels(target, [&](int x, int y) {
    const bool inside = x >= 1 && x < 4 && y >= 2;
    return inside ? IndexAt(spec, x - 1, y - 2) : kUntouched;
  });
}

TEST(Render, TrueColourTargetsGetEachPixelsColour) {
  GifSpec spec = Numbered(3, 2);
  spec.localTable = RampTable(256);  // the local table wins over the global one
  // A constant blue makes the tables easy to tell apart: index 1 is (1, 254, 77) in the local
  // table and (0, 0, 1) in the global one.
  for (Rgb& c : spec.localTable) c.b = 77;
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  for (int bits : {24, 32}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (topDown ? " top-down" : " bottom-up"));
      DibTarget target(3, 2, bits, topDown);
      ASSERT_TRUE(RenderUpright(*pic, target, 0, 0, 3, 2));
      ExpectPixels(target, [&](int x, int y) {
        const Rgb c = spec.localTable[IndexAt(spec, x, y)];
        // Red is the high byte and blue the low one, so index 1 is expected as 0x01FE4D for both
        // bit depths.
        return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
      });
    }
  }
}

TEST(Render, IndexedTargetsTakeTheNearestTableColour) {
  GifSpec spec;
  spec.screenWidth = spec.width = 4;
  spec.screenHeight = spec.height = 1;
  spec.globalTable = {{250, 5, 5}, {100, 120, 130}, {0, 0, 200}, {0, 255, 0}};
  spec.indexes = {0, 1, 2, 3};
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  {
    SCOPED_TRACE("8 bits; of two equal entries the first");
    std::vector<gdi::RGBQUAD> table(5);
    table[0].rgbRed = table[0].rgbGreen = table[0].rgbBlue = 128;  // grey
    table[1].rgbGreen = 255;                                       // green
    table[2].rgbRed = 255;                                         // red
    table[3].rgbBlue = 255;                                        // blue
    table[4].rgbGreen = 255;                                       // green again
    DibTarget target(4, 1, 8, false, table);
    ASSERT_TRUE(RenderUpright(*pic, target, 0, 0, 4, 1));
    // By squared distance, (250, 5, 5) is nearest to red and (0, 0, 200) to blue. The muted (100,
    // 120, 130) is only 852 from grey. Pure green equals entries 1 and 4, and the lower one is
    // taken.
    const std::vector<uint32_t> want{2, 0, 3, 1};
    ExpectPixels(target, [&](int x, int) { return want[x]; });
  }
  {
    SCOPED_TRACE("1 bit: the nearer of black and white");
    std::vector<gdi::RGBQUAD> table(2);
    table[1].rgbRed = table[1].rgbGreen = table[1].rgbBlue = 255;
    DibTarget target(4, 1, 1, false, table);
    // The target starts as all ones, so the expected zeros can only come from drawing.
    target.Fill(1);
    ASSERT_TRUE(RenderUpright(*pic, target, 0, 0, 4, 1));
    // The closest call is (100, 120, 130): its squared distance is 41300 to black and 57875 to
    // white.
    const std::vector<uint32_t> want{0, 0, 0, 0};  // each colour is nearer black
    ExpectPixels(target, [&](int x, int) { return want[x]; });
  }
}

TEST(Render, OneBitTargetsSetAndClearSingleBits) {
  GifSpec spec;
  spec.screenWidth = spec.width = 11;  // across a byte boundary
  spec.screenHeight = spec.height = 1;
  spec.globalTable = {{0, 0, 0}, {255, 255, 255}};
  spec.indexes = {1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1};
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  std::vector<gdi::RGBQUAD> table(2);
  table[1].rgbRed = table[1].rgbGreen = table[1].rgbBlue = 255;
  DibTarget target(16, 1, 1, false, table);
  target.Fill(1);
  // The eleven pixels land on columns 2 to 12, so the first and the second byte are both only
  // partly drawn. The bits at columns 0, 1 and 13 to 15 share those bytes and must keep their
  // ones.
  ASSERT_TRUE(RenderUpright(*pic, target, 2, 0, 11, 1));
  ExpectPixels(target,
               [&](int x, int) { return x >= 2 && x < 13 ? uint32_t{spec.indexes[x - 2]} : 1u; });
}

TEST(Render, RefusesWhatItCannotDraw) {
  const GifSpec spec = Numbered(2, 2);
  picture::PicturePtr pic = Load(spec);
  ASSERT_NE(pic, nullptr);
  EXPECT_FALSE(pic->Render(nullptr, 0, 0, 2, 2, 0, pic->Height(), pic->Width(), -pic->Height()));
  {
    SCOPED_TRACE("a memory DC with no DIB section selected");
    gdi::HDC screen = gdi::GetDC(nullptr);
    gdi::HDC bare = gdi::CreateCompatibleDC(screen);
    // The screen DC only serves as the model for the memory DC and can be released as soon as that
    // exists.
    gdi::ReleaseDC(nullptr, screen);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(pic->Render(bare, 0, 0, 2, 2, 0, pic->Height(), pic->Width(), -pic->Height()));
    gdi::DeleteDC(bare);
  }
  DibTarget target(2, 2, 8, false, IndexColourTable());
  target.Fill(kUntouched);
  const int w = pic->Width(), h = pic->Height();
  struct Case {
    std::string what;
    int cx, cy, cxSrc, cySrc;
  };
  // Each case sets a single extent to zero and keeps the others valid, so the refusal can be put
  // down to that extent.
  for (const Case& c :
       {Case{"no width", 0, 2, w, -h}, Case{"no height", 2, 0, w, -h},
        Case{"no source width", 2, 2, 0, -h}, Case{"no source height", 2, 2, w, 0}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(pic->Render(target.dc(), 0, 0, c.cx, c.cy, 0, h, c.cxSrc, c.cySrc));
  }
  // A refused call must also leave the target as it was, not just return false.
  ExpectPixels(target, [](int, int) { return kUntouched; });
}

}  // namespace
