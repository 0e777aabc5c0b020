/*
 * Feeds the picture loader encoder-made streams from WriteGif and hand-laid ones from RawGif, and
 * checks what comes out: the reported size, the kept source bytes, the live count, and a null
 * picture for input it must refuse. The cut-off tests compare LoadPicture with DecodeFirstGifImage
 * on the same prefix of a stream, so that the picture and the decoder agree on when an image
 * exists and how many of its rows are shown. The remaining tests cover the size bound and streams
 * that break after the first image.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/gif_first_image.h"
#include "platform/picture/picture.h"
#include "tests/platform/picture/dib_target.h"
#include "tests/platform/picture/egif_fixture.h"
#include "tests/platform/picture/raw_gif.h"

namespace {

using picture_test::GifSpec;
using picture_test::RampTable;
using picture_test::RawGif;
using picture_test::RawHeader;
using picture_test::WriteGif;

GifSpec Ramp16x16() {
  GifSpec spec;
  spec.screenWidth = spec.width = 16;
  spec.screenHeight = spec.height = 16;
  spec.globalTable = RampTable(256);
  // 7 is odd, so i * 7 modulo 256 takes each of the 256 values once: i = 37 gives 259 and is
  // stored as 3. No two rows are alike, and a row decoded into the wrong place fails its
  // comparison.
  for (int i = 0; i < 256; ++i) spec.indexes.push_back(static_cast<uint8_t>(i * 7));
  return spec;
}

picture::PicturePtr Load(const std::vector<uint8_t>& bytes) {
  return picture::LoadPicture(bytes.data(), bytes.size());
}

TEST(LoadPicture, ReportsTheLogicalScreen) {
  GifSpec spec = Ramp16x16();
  spec.screenWidth = 599;
  spec.screenHeight = 464;
  picture::PicturePtr pic = Load(WriteGif(spec));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->PixelWidth(), 599);
  EXPECT_EQ(pic->PixelHeight(), 464);
  // 599 * 2540 / 96 is 15848.54 and 464 * 2540 / 96 is 12276.67, both rounded to the nearest unit.
  // The size comes from the 599 x 464 screen, not from the 16 x 16 image on it.
  EXPECT_EQ(pic->Width(), 15849);
  EXPECT_EQ(pic->Height(), 12277);
}

TEST(LoadPicture, ScreenWithoutSizeTakesTheImageExtent) {
  for (auto [sw, sh] : {std::pair{0, 0}, std::pair{0, 9}, std::pair{9, 0}}) {
    SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh));
    picture::PicturePtr pic = Load(RawGif(sw, sh, 3, 2, 1, 1));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->PixelWidth(), 4);  // the image, placed at 3,2, reaches column 3 and row 2
    EXPECT_EQ(pic->PixelHeight(), 3);
  }
}

TEST(LoadPicture, KeepsItsSourceBytes) {
  std::vector<uint8_t> bytes = WriteGif(Ramp16x16());
  const std::vector<uint8_t> original = bytes;
  picture::PicturePtr pic = Load(bytes);
  ASSERT_NE(pic, nullptr);
  bytes.assign(bytes.size(), 0);  // the caller's buffer may go away
  EXPECT_EQ(pic->SourceBytes(), original);
}

TEST(LoadPicture, LiveCountFollowsThePictures) {
  const int before = picture::LivePictureCount();
  const std::vector<uint8_t> bytes = WriteGif(Ramp16x16());
  {
    picture::PicturePtr a = Load(bytes);
    picture::PicturePtr b = Load(bytes);
    picture::PicturePtr shared = a;
    // Two loads make two pictures even from equal bytes, while the copied pointer refers to the
    // picture of a and adds nothing. The inner scope drops all three pointers before the count is
    // read again.
    EXPECT_EQ(picture::LivePictureCount(), before + 2);
  }
  EXPECT_EQ(picture::LivePictureCount(), before);
}

TEST(LoadPicture, GarbageGivesNoPicture) {
  std::vector<uint8_t> noise;
  // A fixed seed makes the noise the same on every run. The unsigned arithmetic wraps modulo 2^32,
  // and the top byte is taken because the low bits of such a generator repeat after short periods.
  uint32_t state = 12345;
  for (int i = 0; i < 4096; ++i) {
    state = state * 1103515245u + 12345u;
    noise.push_back(static_cast<uint8_t>(state >> 24));
  }
  // Both header-based streams carry a global colour table, so the missing table cannot be the
  // reason for their refusal; that reason has its own case below.
  std::vector<uint8_t> unknownRecord = RawHeader(1, 1, true);
  unknownRecord.push_back(0x99);
  std::vector<uint8_t> trailerOnly = RawHeader(1, 1, true);
  trailerOnly.push_back(0x3B);
  std::vector<uint8_t> noisyGif{'G', 'I', 'F', '8', '9', 'a'};
  noisyGif.insert(noisyGif.end(), noise.begin(), noise.end());

  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases{
      {"empty", {}},
      {"signature only", {'G', 'I', 'F', '8', '9', 'a'}},
      {"noise", noise},
      {"signature then noise", noisyGif},
      {"PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}},
      {"unknown record", unknownRecord},
      {"no image before the trailer", trailerOnly},
      {"no colour table anywhere", RawGif(1, 1, 0, 0, 1, 1, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(picture::LoadPicture(c.bytes.data(), c.bytes.size()), nullptr);
  }
  EXPECT_EQ(picture::LoadPicture(nullptr, 0), nullptr);
  // A null pointer with a non-zero length must be refused before any byte is read.
  EXPECT_EQ(picture::LoadPicture(nullptr, 100), nullptr);
}

// Whether row y of the image holds its own indexes from `bytes`.
bool RowMatches(const picture::GifFirstImage& image, const GifSpec& spec, int y) {
  return std::equal(spec.indexes.begin() + y * spec.width,
                    spec.indexes.begin() + (y + 1) * spec.width,
                    image.indexes.begin() + y * image.width);
}

TEST(LoadPicture, ACutOffImageGivesTheRowsThatDecoded) {
  // Every cut of the stream: no picture until a row decodes, then the rows from
  // the top that decoded, never fewer for a longer stream, all 16 once the data
  // is complete (even without its block terminator and trailer).
  for (const bool interlace : {false, true}) {
    SCOPED_TRACE(interlace ? "interlaced" : "progressive");
    GifSpec spec = Ramp16x16();
    spec.interlace = interlace;
    const std::vector<uint8_t> bytes = WriteGif(spec);
    // The two asserts pin down the end of the stream, block terminator then trailer. The checks
    // after the loop rely on it: one byte less drops the trailer, two bytes less drop the
    // terminator as well.
    ASSERT_EQ(bytes.back(), 0x3B);
    ASSERT_EQ(bytes[bytes.size() - 2], 0x00);
    int32_t previous = 0;
    bool partial = false;
    for (size_t n = 0; n < bytes.size(); ++n) {
      SCOPED_TRACE(n);
      const std::optional<picture::GifFirstImage> image =
          picture::DecodeFirstGifImage(bytes.data(), n);
      // Both entry points get the same prefix, and a picture must exist exactly when the decoder
      // returned an image.
      EXPECT_EQ(picture::LoadPicture(bytes.data(), n) != nullptr, image.has_value());
      const int32_t rows = image ? image->decodedRows : 0;
      if (image) {
        EXPECT_GE(rows, 1);
      }
      EXPECT_GE(rows, previous);
      EXPECT_LE(rows, 16);
      for (int y = 0; y < rows; ++y) EXPECT_TRUE(RowMatches(*image, spec, y)) << "row " << y;
      // Interlaced rows of the last pass arrive every second row: the rows
      // shown end at the first odd row not yet there, and until that pass
      // starts only row 0 (of the first pass) is shown.
      if (interlace && rows > 1 && rows < 16) {
        // With rows 1 and 3 of the last pass there, rows 0 to 4 are complete and row 5 is the
        // first gap, so 5 rows are shown. The count stays odd until row 15 arrives and makes it
        // 16.
        EXPECT_EQ(rows % 2, 1) << rows;
      }
      partial = partial || (rows > 1 && rows < 16);
      previous = rows;
    }
    EXPECT_TRUE(partial) << "some cut must leave part of the image";
    EXPECT_EQ(picture::DecodeFirstGifImage(bytes.data(), bytes.size() - 2)->decodedRows, 16);
    EXPECT_EQ(picture::DecodeFirstGifImage(bytes.data(), bytes.size() - 1)->decodedRows, 16);
  }
}

TEST(LoadPicture, ACutOffPictureDrawsOnlyItsDecodedRows) {
  GifSpec spec = Ramp16x16();
  // With the index table in both the GIF and the target, the value read back from a target pixel
  // is the colour index itself.
  spec.globalTable = picture_test::IndexTable(256);
  const std::vector<uint8_t> bytes = WriteGif(spec);
  // The shortest cut that leaves rows, but not all of them.
  std::optional<picture::GifFirstImage> image;
  size_t n = 0;
  for (; n < bytes.size(); ++n) {
    image = picture::DecodeFirstGifImage(bytes.data(), n);
    // Leaving the loop here keeps n and image in step: the picture below is loaded from the very
    // prefix that gave this row count.
    if (image && image->decodedRows > 2) break;
  }
  ASSERT_TRUE(image.has_value());
  ASSERT_LT(image->decodedRows, 16);
  const picture::PicturePtr pic = picture::LoadPicture(bytes.data(), n);
  ASSERT_NE(pic, nullptr);
  picture_test::DibTarget target(16, 16, 8, false, picture_test::IndexColourTable());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) target.SetPixel(x, y, 0xEE);
  // The source rectangle starts at the full height and runs down by it, because HIMETRIC y grows
  // upwards; this draws the picture upright.
  ASSERT_TRUE(
      pic->Render(target.dc(), 0, 0, 16, 16, 0, pic->Height(), pic->Width(), -pic->Height()));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint32_t want = y < image->decodedRows ? spec.indexes[y * 16 + x] : 0xEEu;
      EXPECT_EQ(target.Pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(LoadPicture, ZeroSizedImagesGiveNoPicture) {
  struct Case {
    uint16_t width, height;
  };
  // Each size is tried with a 1 x 1 screen and with none, since a missing screen size is taken
  // from the image extent and an empty image has none to give.
  for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(Load(RawGif(1, 1, 0, 0, c.width, c.height)), nullptr);
    EXPECT_EQ(Load(RawGif(0, 0, 0, 0, c.width, c.height)), nullptr);  // and no screen size
  }
}

TEST(LoadPicture, SizesAboveTheBoundAreRefusedFromTheHeader) {
  // One bound with the frame strip: the DIB budget counted in 8-bit pixels.
  static_assert(picture::kMaxPicturePixels == gdi::kDibSectionByteBudget);
  // The bound is 268435456 pixels. A 4097 x 65535 image has 268496895 and is just over it. The
  // 5000 x 5000 image is far below it by itself, but placed at column 60000 its extent is 65000 x
  // 5000, or 325000000 pixels.
  static_assert(picture::kMaxPicturePixels == 16384u * 16384u);
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
    bool loads;
  };
  const std::vector<Case> cases{
      {"screen exactly at the bound", RawGif(16384, 16384, 0, 0, 1, 1), true},
      {"screen one row past the bound", RawGif(16384, 16385, 0, 0, 1, 1), false},
      {"largest screen", RawGif(65535, 65535, 0, 0, 1, 1), false},
      // Refused before the (absent) pixel data is read, so no buffer is sized from it.
      {"image past the bound on a small screen", RawGif(1, 1, 0, 0, 4097, 65535), false},
      {"image extent past the bound without a screen size", RawGif(0, 0, 60000, 0, 5000, 5000),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(c.bytes) != nullptr, c.loads);
  }
}

TEST(LoadPicture, OnlyTheFirstImageIsDecoded) {
  std::vector<uint8_t> bytes = WriteGif(Ramp16x16());
  // With the trailer left in place the stream would end there, and the second image would not be
  // reached.
  bytes.pop_back();  // trailer
  // A second image whose LZW data is corrupt.
  bytes.insert(bytes.end(),
               {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x00, 0x02, 0x02, 0xFF, 0xFF, 0x00, 0x3B});
  // giflib's whole-file decoder rejects the stream...
  int error = 0;
  // The read callback is a lambda without captures, as giflib takes a plain function pointer, so
  // its position in the bytes travels through UserData. At the end of the bytes it returns fewer
  // than asked for.
  struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at;
  } reader{&bytes, 0};
  GifFileType* gif = DGifOpen(
      &reader,
      [](GifFileType* g, GifByteType* out, int n) {
        auto* r = static_cast<Reader*>(g->UserData);
        int k = 0;
        while (k < n && r->at < r->bytes->size()) out[k++] = (*r->bytes)[r->at++];
        return k;
      },
      &error);
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(DGifSlurp(gif), GIF_ERROR);
  DGifCloseFile(gif, &error);
  // ... but the picture needs only the first.
  picture::PicturePtr pic = Load(bytes);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->PixelWidth(), 16);
}

}  // namespace
