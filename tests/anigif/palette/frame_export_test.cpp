/*
 * Exports the frame on show as a picture, decodes its GIF bytes again with giflib and compares
 * pixels, size, colours and transparent index with what was loaded. The usual path loads a GIF
 * into a ControlRig, pauses it with Action(2), steps to a frame with ShowFrame and reads it with
 * ExportCurrent. The pause matters because ShowFrame steps by hand and expects the frame to stay.
 * Expected pixels come from FramePattern, whose last argument is k - 1 for frame k, and expected
 * colours from the control's own slot tables.
 */
#include <gtest/gtest.h>

#include "platform/picture/picture.h"
#include "tests/anigif/palette/gif_decoders.h"
#include "tests/anigif/palette/palette_gifs.h"
#include "tests/anigif/palette/palette_internals.h"
#include "tests/anigif/palette/strip_pixels.h"
#include "tests/support/control_rig.h"

namespace anigif {
namespace {

using palette_test::DecodedImage;
using palette_test::DecodeWithGiflib;
using palette_test::FramePattern;
using testsupport::ControlRig;

// The 256 colours an export of `slot` must carry: the slot's colours as
// red, green, blue, then black.
std::array<uint32_t, 256> ExportedTable(const ControlRig& h, int32_t slot) {
  std::array<uint32_t, 256> t{};
  const std::vector<int32_t> colors = palette_test::SlotColors(h.c(), slot);
  // The mask drops bits 24 to 31, which a slot keeps as stored but a GIF colour table has no room
  // for: 0xFF010203 is expected as 0x010203.
  for (size_t i = 0; i < colors.size() && i < 256; ++i)
    t[i] = static_cast<uint32_t>(colors[i]) & 0xFFFFFF;
  return t;
}

// Reads the picture of the current frame and decodes its bytes. It returns a value, so gtest's
// ASSERT macros cannot be used here; a failure is recorded with ADD_FAILURE and an empty image
// comes back, on which the caller's comparisons still run.
DecodedImage ExportCurrent(ControlRig& h) {
  const picture::PicturePtr pic = h.control->AnimatedGIF();
  if (!pic) {
    ADD_FAILURE() << "no picture for frame " << h.control->CurrentFrame();
    return {};
  }
  const auto decoded = DecodeWithGiflib(pic->SourceBytes());
  if (!decoded) {
    ADD_FAILURE() << "giflib refused the export of frame " << h.control->CurrentFrame();
    return {};
  }
  EXPECT_EQ(pic->PixelWidth(), decoded->width);
  EXPECT_EQ(pic->PixelHeight(), decoded->height);
  return *decoded;
}

// Steps the paused animation on to frame k.
void ShowFrame(ControlRig& h, int32_t k) {
  // The guard ends the loop after 1000 steps, so a control that does not reach frame k fails the
  // assertion below rather than hanging the test. That assertion leaves only this helper; the
  // calling test goes on.
  for (int guard = 0; h.control->CurrentFrame() != k && guard < 1000; ++guard) h.control->Action(3);
  ASSERT_EQ(h.control->CurrentFrame(), k);
}

// Builds the expected mirror image by asking, for each target pixel, which source pixel lands
// there: with w = 8, column 0 takes column 7. p must hold w * h indexes, row by row.
std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& p, int w, int h, bool horizontal,
                              bool vertical) {
  std::vector<uint8_t> out(p.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sx = horizontal ? w - 1 - x : x;
      const int sy = vertical ? h - 1 - y : y;
      out[static_cast<size_t>(y) * w + x] = p[static_cast<size_t>(sy) * w + sx];
    }
  }
  return out;
}

TEST(FrameExport, NothingLoadedGivesNoPicture) {
  ControlRig h;
  const int live = picture::LivePictureCount();
  EXPECT_EQ(h.control->AnimatedGIF(), nullptr);
  ASSERT_FALSE(h.Load({'G', 'I', 'F', '8', '9', 'a'}, 0));
  EXPECT_EQ(h.control->AnimatedGIF(), nullptr);
  EXPECT_EQ(picture::LivePictureCount(), live);
}

TEST(FrameExport, EveryFrameExportsItsOwnPixelsAndItsSlotsColours) {
  ControlRig h;
  ASSERT_TRUE(h.Load(palette_test::ThreeFrameGif(), 0));
  h.control->Action(2);
  for (int32_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    ShowFrame(h, k);
    const DecodedImage d = ExportCurrent(h);
    EXPECT_EQ(d.width, 8);
    EXPECT_EQ(d.height, 6);
    // Frame 2 has a table of its own with 4 colours, in slot 1; frames 1 and 3 use the global 256
    // in slot 0. The exported table has 256 entries in both cases.
    EXPECT_EQ(d.indexes, FramePattern(8, 6, k == 2 ? 4 : 256, k - 1));
    EXPECT_EQ(d.colorCount, 256);
    EXPECT_EQ(d.colors, ExportedTable(h, k == 2 ? 1 : 0));
    EXPECT_EQ(d.transparentIndex, -1);
  }
}

TEST(FrameExport, EveryReadMakesANewPictureThatOutlivesTheControl) {
  const int live = picture::LivePictureCount();
  picture::PicturePtr first, second;
  std::vector<uint8_t> stripFrame;
  {
    ControlRig h;
    ASSERT_TRUE(h.Load(palette_test::ThreeFrameGif(), 0));
    h.control->Action(2);
    first = h.control->AnimatedGIF();
    second = h.control->AnimatedGIF();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->SourceBytes(), second->SourceBytes());
    EXPECT_EQ(picture::LivePictureCount(), live + 2);
    stripFrame = palette_test::StripFramePixels(h.c(), 1);
    // Later changes of the control leave the picture as it was.
    ASSERT_TRUE(h.control->SetPalette(0, vb::LongArray::OneDim(0, 255)));
    h.control->Mirrored(3);
    ASSERT_TRUE(h.Load(palette_test::NoGlobalTableGif(), 0));
  }
  const auto d = DecodeWithGiflib(first->SourceBytes());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->indexes, stripFrame);
  // SetPalette above wrote zeros to the global colours, so a colour 1 other than black shows that
  // the picture kept the loaded ones.
  EXPECT_NE(d->colors[1], 0u);
  first.reset();
  second.reset();
  EXPECT_EQ(picture::LivePictureCount(), live);
}

TEST(FrameExport, MirroredFramesExportMirrored) {
  for (int32_t m = 1; m <= 3; ++m) {
    SCOPED_TRACE("Mirrored " + std::to_string(m));
    ControlRig h;
    ASSERT_TRUE(h.Load(palette_test::ThreeFrameGif(), 0));
    h.control->Action(2);
    h.control->Mirrored(m);
    ASSERT_EQ(h.control->Mirrored(), m);
    for (int32_t k = 1; k <= 3; ++k) {
      ShowFrame(h, k);
      const DecodedImage d = ExportCurrent(h);
      // Bit 0 of the mode swaps columns and bit 1 swaps rows, so mode 3 does both.
      EXPECT_EQ(d.indexes,
                FlipRows(FramePattern(8, 6, k == 2 ? 4 : 256, k - 1), 8, 6, m & 1, m & 2))
          << "frame " << k;
    }
  }
}

TEST(FrameExport, CarriesSetPaletteColoursAndAfterRestoreTheLoadedOnes) {
  ControlRig h;
  ASSERT_TRUE(h.Load(palette_test::ThreeFrameGif(), 0));
  h.control->Action(2);
  const auto loadedGlobal = ExportedTable(h, 0);
  const auto loadedLocal = ExportedTable(h, 1);
  // Must come before the SetPalette calls: the cache holds the colours that RestoreColorTables
  // puts back later.
  ASSERT_TRUE(h.control->CacheColorTables());

  vb::LongArray global = vb::LongArray::OneDim(0, 255);
  // The high byte is set to show that the export drops it. At i = 255 the product is 0x010100FD
  // and runs past 24 bits, so the comparison below masks it to 0x0100FD.
  for (int32_t i = 0; i < 256; ++i) global(i) = static_cast<int32_t>(0xFF000000u | (i * 0x010203u));
  // The element at the lower bound goes to colour 0, so with bounds 1 to 4 colour i is expected to
  // hold 0xABCD00 + i + 1.
  vb::LongArray local = vb::LongArray::OneDim(1, 4);
  for (int32_t i = 1; i <= 4; ++i) local(i) = 0x00ABCD00 + i;
  ASSERT_TRUE(h.control->SetPalette(0, global));
  ASSERT_TRUE(h.control->SetPalette(2, local));

  ShowFrame(h, 1);
  DecodedImage d = ExportCurrent(h);
  for (int32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(d.colors[static_cast<size_t>(i)], (i * 0x010203u) & 0xFFFFFF) << "colour " << i;
  }
  ShowFrame(h, 2);
  d = ExportCurrent(h);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(d.colors[static_cast<size_t>(i)], 0xABCD00u + i + 1);
  EXPECT_EQ(d.colors[4], 0u);

  ASSERT_TRUE(h.control->RestoreColorTables(false));
  EXPECT_EQ(ExportCurrent(h).colors, loadedLocal);
  ShowFrame(h, 3);
  EXPECT_EQ(ExportCurrent(h).colors, loadedGlobal);
}

TEST(FrameExport, TransparentFrameKeepsItsIndexAndSaysSo) {
  testsupport::GifBuilder g;
  g.Header(6, 5, testsupport::RampTable(16, 4)).Loop(0);
  for (int k = 0; k < 2; ++k) {
    testsupport::ImageSpec s;
    s.width = 6;
    s.height = 5;
    s.pixels = FramePattern(6, 5, 16, k);
    g.Control(1, 10, k == 1 ? std::optional<uint8_t>(3) : std::nullopt);
    g.Image(s);
  }
  g.Trailer();
  ControlRig h;
  ASSERT_TRUE(h.Load(g.Bytes(), 0));
  h.control->Action(2);
  EXPECT_EQ(ExportCurrent(h).transparentIndex, -1);
  ShowFrame(h, 2);
  const DecodedImage d = ExportCurrent(h);
  EXPECT_EQ(d.transparentIndex, 3);
  EXPECT_EQ(d.indexes, FramePattern(6, 5, 16, 1)) << "the transparent pixels keep index 3";
  const picture::PicturePtr pic = h.control->AnimatedGIF();
  ASSERT_TRUE(pic);
  // Offset 781 is the 6-byte signature, the 7-byte screen descriptor and a 256-colour table of 768
  // bytes. The eight bytes there are the graphic control extension: flags 01 for transparency
  // alone, a delay of 0 although the frame was loaded with 10, then index 3.
  EXPECT_EQ(
      std::vector<uint8_t>(pic->SourceBytes().begin() + 781, pic->SourceBytes().begin() + 789),
      (std::vector<uint8_t>{0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x03, 0x00}));
}

TEST(FrameExport, AShorterFrameExportsOnlyItsOwnRows) {
  testsupport::GifBuilder g;
  g.Header(9, 7, testsupport::RampTable(64, 5)).Loop(0);
  const std::pair<int, int> sizes[] = {{9, 7}, {3, 2}, {1, 1}, {9, 1}};
  for (int k = 0; k < 4; ++k) {
    testsupport::ImageSpec s;
    // Frame 2 sits at (2, 3) on the 9 x 7 screen, yet its export is expected to be just 3 x 2,
    // with no margin.
    s.left = static_cast<uint16_t>(k == 1 ? 2 : 0);
    s.top = static_cast<uint16_t>(k == 1 ? 3 : 0);
    s.width = static_cast<uint16_t>(sizes[k].first);
    s.height = static_cast<uint16_t>(sizes[k].second);
    s.pixels = FramePattern(sizes[k].first, sizes[k].second, 64, k);
    g.Control(1, 10);
    g.Image(s);
  }
  g.Trailer();
  ControlRig h;
  ASSERT_TRUE(h.Load(g.Bytes(), 0));
  h.control->Action(2);
  for (int32_t k = 1; k <= 4; ++k) {
    ShowFrame(h, k);
    const DecodedImage d = ExportCurrent(h);
    EXPECT_EQ(d.width, sizes[k - 1].first);
    EXPECT_EQ(d.height, sizes[k - 1].second);
    EXPECT_EQ(d.indexes, FramePattern(sizes[k - 1].first, sizes[k - 1].second, 64, k - 1))
        << "frame " << k;
  }
}

TEST(FrameExport, DesignModeAlwaysGivesFrameOne) {
  ControlRig h;
  h.host.SetUserMode(false);
  ASSERT_TRUE(h.Load(palette_test::ThreeFrameGif(), 0));
  EXPECT_EQ(h.control->BuiltFrames(), 1);
  h.control->Action(3);  // commands do nothing in design mode
  EXPECT_EQ(h.control->CurrentFrame(), 1);
  EXPECT_EQ(ExportCurrent(h).indexes, FramePattern(8, 6, 256, 0));
}

TEST(FrameExport, NoPictureOfAFrameTheStripDoesNotHold) {
  ControlRig h;
  // A second argument of 1 puts off the build of the later frames, so 2 and 3 are valid frame
  // numbers that the strip does not hold yet, while 0, -1, 4 and INT32_MAX name no frame at all.
  ASSERT_TRUE(h.Load(palette_test::ThreeFrameGif(), 1));
  ASSERT_EQ(h.control->BuiltFrames(), 1);
  for (int32_t k : {0, -1, 2, 3, 4, INT32_MAX}) {
    EXPECT_EQ(ucAniGIFPaletteInternals::ExportFramePicture(h.c(), k), nullptr) << "frame " << k;
  }
  EXPECT_NE(ucAniGIFPaletteInternals::ExportFramePicture(h.c(), 1), nullptr);
  h.loop.Advance(25);  // the deferred build
  ASSERT_EQ(h.control->BuiltFrames(), 3);
  const picture::PicturePtr third = ucAniGIFPaletteInternals::ExportFramePicture(h.c(), 3);
  ASSERT_TRUE(third);
  const auto d = DecodeWithGiflib(third->SourceBytes());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->indexes, FramePattern(8, 6, 256, 2));
}

}  // namespace
}  // namespace anigif
