// The generator's streams must be real GIFs: giflib reads every image back with
// the placement, tables, extensions and pixels the builder was given.
#include "tests/support/gif_builder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;

// Read position over a borrowed vector. It keeps a pointer and no copy, so the vector must live as
// long as giflib may still read.
struct MemReader {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

// Input callback for giflib. It hands over what is left when fewer than n bytes remain, and that
// short count is how giflib learns that the data has ended.
int ReadMem(GifFileType* f, GifByteType* out, int n) {
  auto* r = static_cast<MemReader*>(f->UserData);
  const size_t take = std::min<size_t>(n, r->bytes->size() - r->at);
  std::memcpy(out, r->bytes->data() + r->at, take);
  r->at += take;
  return static_cast<int>(take);
}

// Opens and decodes in one step. If DGifOpen fails, gif stays null and rc stays GIF_ERROR, so a
// test must assert rc before it follows gif.
struct Slurped {
  GifFileType* gif = nullptr;
  int rc = GIF_ERROR;
  // All reading is done before the constructor returns, so a temporary vector is a valid argument.
  // The reader member is initialised before this body runs, which makes its address usable in
  // DGifOpen.
  explicit Slurped(const std::vector<uint8_t>& bytes) : reader{&bytes} {
    int err = 0;
    gif = DGifOpen(&reader, ReadMem, &err);
    if (gif) rc = DGifSlurp(gif);
  }
  ~Slurped() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
  MemReader reader;
};

// Keeps each value below mod so that it is a valid colour index. The i / w term shifts each row:
// with w = 37 and mod = 16, pixel 37 gives (259 + 1) % 16 = 4.
std::vector<uint8_t> Pattern(int w, int h, int mod) {
  std::vector<uint8_t> p(size_t(w) * h);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i * 7 + i / w) % mod);
  return p;
}

TEST(GifBuilder, PixelsRoundTripThroughGiflibForEveryCodeSize) {
  for (int colours : {2, 4, 8, 16, 32, 64, 128, 256}) {
    SCOPED_TRACE(colours);
    ImageSpec s;
    s.width = 37;
    s.height = 23;
    s.pixels = Pattern(37, 23, colours);
    GifBuilder g;
    g.Header(37, 23, testsupport::RampTable(colours)).Image(s).Trailer();
    Slurped d(g.Bytes());
    ASSERT_EQ(d.rc, GIF_OK);
    ASSERT_EQ(d.gif->ImageCount, 1);
    EXPECT_EQ(0, std::memcmp(d.gif->SavedImages[0].RasterBits, s.pixels.data(), s.pixels.size()));
  }
}

TEST(GifBuilder, InterlacedRowsComeBackInDisplayOrder) {
  ImageSpec s;
  s.width = 5;
  // Nineteen rows put several rows in each of the four interlace passes: 0, 8, 16, then 4, 12,
  // then 2 to 18 in steps of 4, then the odd rows.
  s.height = 19;
  s.interlaced = true;
  s.pixels = Pattern(5, 19, 16);
  GifBuilder g;
  g.Header(5, 19, testsupport::RampTable(16)).Image(s).Trailer();
  Slurped d(g.Bytes());
  ASSERT_EQ(d.rc, GIF_OK);
  ASSERT_TRUE(d.gif->SavedImages[0].ImageDesc.Interlace);
  // DGifSlurp puts interlaced rows back in display order, so a builder that
  // wrote them in the wrong order would not match here.
  EXPECT_EQ(0, std::memcmp(d.gif->SavedImages[0].RasterBits, s.pixels.data(), s.pixels.size()));
  // And the stream order differs from display order at all.
  EXPECT_NE(testsupport::InterlaceRowOrder(19)[1], 1);
}

TEST(GifBuilder, ExtensionsTablesAndPlacementAreWhatGiflibSees) {
  GifBuilder g;
  g.Header(20, 10, testsupport::GrayTable(4), 3).Loop(7).Comment("hello").Zeros(0);
  g.Control(2, 33, 1);
  ImageSpec s;
  s.left = 3;
  s.top = 4;
  s.width = 5;
  s.height = 6;
  s.localTable = testsupport::RampTable(8, 9);
  g.Image(s).PlainText("x").Trailer();
  Slurped d(g.Bytes());
  ASSERT_EQ(d.rc, GIF_OK);
  EXPECT_EQ(d.gif->SWidth, 20);
  EXPECT_EQ(d.gif->SHeight, 10);
  EXPECT_EQ(d.gif->SBackGroundColor, 3);
  ASSERT_EQ(d.gif->ImageCount, 1);
  const SavedImage& im = d.gif->SavedImages[0];
  EXPECT_EQ(im.ImageDesc.Left, 3);
  EXPECT_EQ(im.ImageDesc.Top, 4);
  EXPECT_EQ(im.ImageDesc.Width, 5);
  EXPECT_EQ(im.ImageDesc.Height, 6);
  ASSERT_NE(im.ImageDesc.ColorMap, nullptr);
  EXPECT_EQ(im.ImageDesc.ColorMap->ColorCount, 8);
  GraphicsControlBlock gcb;
  // giflib stores the extensions read before an image with that image, so index 0 finds the
  // control block written ahead of it.
  ASSERT_EQ(DGifSavedExtensionToGCB(d.gif, 0, &gcb), GIF_OK);
  EXPECT_EQ(gcb.DisposalMode, 2);
  EXPECT_EQ(gcb.DelayTime, 33);
  EXPECT_EQ(gcb.TransparentColor, 1);
  EXPECT_EQ(g.ImageStarts().size(), 1u);
  // The recorded starts are zero-based offsets into Bytes(), pointing at the block's introducer
  // byte.
  EXPECT_EQ(g.Bytes()[g.ImageStarts()[0]], 0x2C);
  EXPECT_EQ(g.Bytes()[g.GceStarts()[0]], 0x21);
}

TEST(GifBuilder, ReadyMadeAnimationsDecode) {
  {
    Slurped d(testsupport::PlayerLogoGif());
    ASSERT_EQ(d.rc, GIF_OK);
    EXPECT_EQ(d.gif->ImageCount, 14);
    EXPECT_EQ(d.gif->SWidth, 599);
    EXPECT_EQ(d.gif->SHeight, 464);
    EXPECT_EQ(d.gif->SBackGroundColor, 255);
  }
  {
    Slurped d(testsupport::LargeAnimationGif());
    ASSERT_EQ(d.rc, GIF_OK);
    EXPECT_EQ(d.gif->ImageCount, 200);
  }
}

TEST(GifBuilder, TruncatedKeepsAPrefix) {
  GifBuilder g;
  g.Header(1, 1, testsupport::GrayTable(2)).SolidImage(0, 0, 1, 1).Trailer();
  const auto all = g.Bytes();
  // Nine bytes end inside the screen descriptor, so the cut ignores block boundaries. A length
  // beyond the stream gives the whole stream.
  const auto cut = g.Truncated(9);
  ASSERT_EQ(cut.size(), 9u);
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), all.begin()));
  EXPECT_EQ(g.Truncated(10000).size(), all.size());
}

}  // namespace
