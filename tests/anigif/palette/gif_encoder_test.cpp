/*
 * Checks EncodeFrameGif twice over: byte by byte against fixed offsets, and by decoding its
 * streams again with independent readers. Noise, Flat and RandomColors make the input, and Encode
 * hands it to the encoder; the tests of strides, bad sizes and odd colour pointers or counts call
 * the encoder directly. The offsets can be absolute because the colour table has 256 entries
 * whatever the input, so only the transparency extension moves what follows. The giflib and
 * ImageMagick tests run the same list of frames. Tests share no state, and fixed seeds make a
 * failing frame come back on the next run.
 */
#include "anigif/palette/gif_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/anigif/palette/gif_decoders.h"

namespace anigif {
namespace {

using palette_test::DecodedImage;
using palette_test::DecodeWithGiflib;
using palette_test::DecodeWithImageMagick;
using palette_test::TraceLzw;

// A frame held top row first, rows `stride` bytes apart.
struct TestFrame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;

  // Rows are packed, so the stride equals the width. The view points into the vector, so the frame
  // has to outlive it.
  FramePixels View() const { return FramePixels{pixels.data(), width, width, height}; }
};

// Pixels fall in 0 to levels - 1, so levels must lie in 1 to 256. With 256 levels strings rarely
// repeat and LZW gains almost nothing; with 2 or 16 it finds longer matches.
TestFrame Noise(int32_t w, int32_t h, uint32_t seed, int levels = 256) {
  std::mt19937 rng(seed);
  TestFrame f{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
  for (auto& p : f.pixels) p = static_cast<uint8_t>(rng() % static_cast<uint32_t>(levels));
  return f;
}

TestFrame Flat(int32_t w, int32_t h, uint8_t value) {
  return TestFrame{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, value)};
}

// The mask leaves bits 24 to 31 zero, so a colour can be compared directly with a decoded one or
// joined to an alpha byte by OR.
std::vector<int32_t> RandomColors(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int32_t> colors(static_cast<size_t>(n));
  for (auto& c : colors) c = static_cast<int32_t>(rng() & 0x00FFFFFF);
  return colors;
}

std::vector<uint8_t> Encode(const TestFrame& f, const std::vector<int32_t>& colors,
                            bool transparent = false, uint8_t transIndex = 0) {
  return EncodeFrameGif(f.View(), colors.data(), static_cast<int32_t>(colors.size()), transparent,
                        transIndex);
}

// Where the image descriptor starts.
size_t DescriptorAt(bool transparent) {
  // The signature takes 6 bytes, the screen descriptor 7 and the colour table 256 * 3 = 768, which
  // makes 781. The graphic control extension adds 8 bytes before the descriptor.
  return transparent ? 789 : 781;
}

TEST(GifEncoder, OnePixelOfIndexZeroIsTheSmallestStream) {
  const TestFrame f = Flat(1, 1, 0);
  const std::vector<int32_t> colors = {0x00102030, 0x00405060};
  const std::vector<uint8_t> gif = Encode(f, colors);

  // Starting from zeros covers the 254 unused colour entries, so just the head, the two colours
  // and the tail are written in.
  std::vector<uint8_t> expected(799, 0);
  const uint8_t head[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0};
  std::copy(std::begin(head), std::end(head), expected.begin());
  const uint8_t table[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  std::copy(std::begin(table), std::end(table), expected.begin() + 13);
  // The four data bytes hold three 9-bit codes, lowest bit first: clear (256), index 0, end (257).
  // Bit 8 of the first code gives the 0x01, bits 0 and 8 of the last fall on stream bits 18 and 26
  // and give the two 0x04, and 27 bits round up to 4 bytes.
  const uint8_t tail[] = {0x2C, 0, 0,    0,    0,    1,    0,    1,    0,
                          0,    8, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00, 0x3B};
  std::copy(std::begin(tail), std::end(tail), expected.begin() + 781);
  EXPECT_EQ(gif, expected);
}

TEST(GifEncoder, TransparencyAddsTheControlExtension) {
  const TestFrame f = Flat(1, 1, 0);
  const std::vector<uint8_t> gif = Encode(f, {0x00FFFFFF}, true, 5);
  // The 799 bytes of the smallest stream plus the 8 of the extension. Index 5 lies beyond the
  // single colour given, yet it must reach the stream unchanged.
  ASSERT_EQ(gif.size(), 807u);
  const std::vector<uint8_t> extension(gif.begin() + 781, gif.begin() + 789);
  EXPECT_EQ(extension, (std::vector<uint8_t>{0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x05, 0x00}));
  const std::vector<uint8_t> rest(gif.begin() + 789, gif.end());
  EXPECT_EQ(rest, (std::vector<uint8_t>{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 8, 0x04, 0x00, 0x01, 0x04,
                                        0x04, 0x00, 0x3B}));
  const auto decoded = DecodeWithGiflib(gif);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->transparentIndex, 5);
}

TEST(GifEncoder, ColorTableAlwaysHas256EntriesInRedGreenBlueOrder) {
  const TestFrame f = Noise(7, 5, 1, 2);
  // Bits 24 to 31 are not part of the colour.
  const std::vector<uint8_t> gif = Encode(f, {static_cast<int32_t>(0xFFA1B2C3), 0x00010203});
  // The high bit announces a global table and the low three bits, 7, give its size as 2^(7+1) =
  // 256, although two colours were passed.
  EXPECT_EQ(gif[10], 0x87);
  EXPECT_EQ(gif[11], 0);
  EXPECT_EQ(gif[12], 0);
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 13, gif.begin() + 19),
            (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0x01, 0x02, 0x03}));
  // Two colours fill bytes 13 to 18; the other 254 entries must be black padding.
  for (size_t i = 19; i < 781; ++i) ASSERT_EQ(gif[i], 0) << "colour-table byte " << i;
  EXPECT_EQ(gif[781], 0x2C);
  EXPECT_EQ(gif[791], 8);
}

TEST(GifEncoder, SizeFieldsAreLittleEndianInScreenAndDescriptor) {
  const TestFrame f = Flat(300, 258, 3);
  const std::vector<uint8_t> gif = Encode(f, RandomColors(4, 2));
  // 300 is 0x012C and 258 is 0x0102, so each field has two different bytes and a swapped order
  // would show. The screen size is at offset 6; the descriptor repeats it 5 bytes after its start
  // at 781.
  const std::vector<uint8_t> size = {0x2C, 0x01, 0x02, 0x01};
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 6, gif.begin() + 10), size);
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 786, gif.begin() + 790), size);
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 782, gif.begin() + 786),
            (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(gif[790], 0);
}

TEST(GifEncoder, FullCodeTableSendsAClearAtTwelveBitsAndRestartsAt258) {
  // Noise is needed here: strings stay short, so the table fills long before the pixels run out.
  const TestFrame f = Noise(256, 256, 7);
  const std::vector<uint8_t> gif = Encode(f, RandomColors(256, 3));
  const auto trace = TraceLzw(gif, DescriptorAt(false) + 10);
  ASSERT_EQ(trace.error, "");
  EXPECT_EQ(trace.pixels, f.pixels);

  // Codes 258..4095 take 3838 strings; each new string sends one code, and the
  // one after the table is full sends the clear code.
  ASSERT_GT(trace.codes.size(), 3841u);
  EXPECT_EQ(trace.codes[0].value, 256);
  EXPECT_EQ(trace.codes[0].width, 9);
  // The first code after a clear adds no entry for the decoder, so after n codes its next free
  // entry is 257 + n. That reaches 512 after 255 codes, 1024 after 767, 2048 after 1791 and 4096
  // after 3839, and the width changes at just those points.
  const int perWidth[] = {255, 512, 1024, 2048};  // codes sent at 9, 10, 11 and 12 bits
  size_t at = 1;
  for (int w = 0; w < 4; ++w) {
    for (int k = 0; k < perWidth[w]; ++k, ++at) {
      ASSERT_EQ(trace.codes[at].width, 9 + w) << "code " << at;
      ASSERT_NE(trace.codes[at].value, 256) << "code " << at;
    }
  }
  // One opening clear plus 3839 data codes puts the next clear at position 3840. It is still read
  // at 12 bits, since the width drops only once the clear has been taken in.
  EXPECT_EQ(at, 3840u);
  EXPECT_EQ(trace.codes[at].value, 256);
  EXPECT_EQ(trace.codes[at].width, 12);
  // Back to 9 bits, with the same schedule as at the start: the decoder above
  // enters 258 next, and the pixels only come out right if the encoder did too.
  for (size_t k = 1; k <= 255 && at + k < trace.codes.size(); ++k) {
    ASSERT_EQ(trace.codes[at + k].width, 9) << "code " << at + k;
  }
  // The count includes the clear that opens the data, so three means the table filled at least
  // twice.
  size_t clears = 0;
  for (const auto& c : trace.codes) clears += c.value == 256;
  EXPECT_GE(clears, 3u);  // 65536 noise pixels fill the table more than once
  EXPECT_EQ(trace.codes.back().value, 257);
}

TEST(GifEncoder, EverySubBlockButTheLastHolds254Bytes) {
  // The mix covers data that barely compresses, data that compresses well, a long single-value run
  // and a small odd-sized frame, so the last block ends at different fill levels.
  for (const TestFrame& f :
       {Noise(256, 256, 11), Noise(599, 464, 12, 16), Flat(1000, 1000, 9), Noise(37, 41, 13)}) {
    const std::vector<uint8_t> gif = Encode(f, RandomColors(256, 4));
    const auto trace = TraceLzw(gif, DescriptorAt(false) + 10);
    ASSERT_EQ(trace.error, "") << f.width << "x" << f.height;
    ASSERT_FALSE(trace.blockSizes.empty());
    for (size_t i = 0; i + 1 < trace.blockSizes.size(); ++i) {
      ASSERT_EQ(trace.blockSizes[i], 254) << f.width << "x" << f.height << " block " << i;
    }
    EXPECT_GE(trace.blockSizes.back(), 1);
    EXPECT_LE(trace.blockSizes.back(), 254);
    // The terminator and the trailer close the stream right after the data.
    size_t dataBytes = 0;
    for (int s : trace.blockSizes) dataBytes += static_cast<size_t>(s) + 1;
    // Before the blocks stand the 10-byte descriptor and the code-size byte, 11 in all; each block
    // adds its own size byte, and 2 bytes close the stream. A stray empty block or extra byte
    // would break the sum.
    EXPECT_EQ(gif.size(), DescriptorAt(false) + 11 + dataBytes + 2);
    EXPECT_EQ(gif[gif.size() - 2], 0x00);
    EXPECT_EQ(gif.back(), 0x3B);
  }
}

TEST(GifEncoder, OutputGrowsPastItsFirstSizeForIncompressibleFrames) {
  const TestFrame f = Noise(599, 464, 21);
  const std::vector<uint8_t> gif = Encode(f, RandomColors(256, 5));
  // A code costs at least 9 bits and on noise often stands for just one pixel, so the output is
  // larger than one byte per pixel.
  EXPECT_GT(gif.size(), static_cast<size_t>(599) * 464 + 801);
  const auto decoded = DecodeWithGiflib(gif);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->indexes, f.pixels);
}

// Each frame's indexes must stay below colorCount, because the ImageMagick test looks up
// colors[index] for every opaque pixel.
struct RoundTripCase {
  const char* name;
  TestFrame frame;
  int colorCount;
  bool transparent;
  uint8_t transIndex;
};

std::vector<RoundTripCase> RoundTripCases() {
  return {
      {"1x1", Noise(1, 1, 31), 256, false, 0},
      {"1x1 index 255", Flat(1, 1, 255), 256, false, 0},
      {"1xN", Noise(1, 777, 32), 256, false, 0},
      {"Nx1", Noise(913, 1, 33), 256, false, 0},
      {"2x2 two colours", Noise(2, 2, 34, 2), 2, false, 0},
      {"255x3", Noise(255, 3, 35), 256, true, 17},
      {"599x464 noise", Noise(599, 464, 36), 256, false, 0},
      {"599x464 sixteen levels", Noise(599, 464, 37, 16), 16, true, 3},
      {"flat zero", Flat(640, 480, 0), 2, false, 0},
      {"flat 200", Flat(333, 77, 200), 256, false, 0},
      {"4096x1 flat", Flat(4096, 1, 1), 4, false, 0},
  };
}

TEST(GifEncoder, GiflibDecodesExactlyTheIndexesAndColours) {
  uint32_t seed = 100;
  for (const RoundTripCase& c : RoundTripCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<int32_t> colors = RandomColors(c.colorCount, ++seed);
    const std::vector<uint8_t> gif = Encode(c.frame, colors, c.transparent, c.transIndex);
    const auto decoded = DecodeWithGiflib(gif);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, c.frame.width);
    EXPECT_EQ(decoded->height, c.frame.height);
    EXPECT_EQ(decoded->indexes, c.frame.pixels);
    ASSERT_EQ(decoded->colorCount, 256);
    for (int i = 0; i < 256; ++i) {
      // Entries past the supplied colours must come back black: with 2 colours, entries 2 to 255
      // are 0.
      const uint32_t want =
          i < c.colorCount ? static_cast<uint32_t>(colors[static_cast<size_t>(i)]) : 0;
      ASSERT_EQ(decoded->colors[static_cast<size_t>(i)], want) << "colour " << i;
    }
    EXPECT_EQ(decoded->transparentIndex, c.transparent ? c.transIndex : -1);
    // Our own reader agrees, and finds nothing after the end code.
    const auto trace = TraceLzw(gif, DescriptorAt(c.transparent) + 10);
    EXPECT_EQ(trace.error, "");
    EXPECT_EQ(trace.pixels, c.frame.pixels);
  }
}

TEST(GifEncoder, ImageMagickShowsTheSameColours) {
  if (palette_test::ImageMagickConvert().empty())
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  uint32_t seed = 200;
  for (const RoundTripCase& c : RoundTripCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<int32_t> colors = RandomColors(c.colorCount, ++seed);
    const std::vector<uint8_t> gif = Encode(c.frame, colors, c.transparent, c.transIndex);
    const auto rgba = DecodeWithImageMagick(gif, c.frame.width, c.frame.height);
    ASSERT_TRUE(rgba);
    for (size_t i = 0; i < c.frame.pixels.size(); ++i) {
      const uint8_t index = c.frame.pixels[i];
      const uint32_t got = (*rgba)[i];
      // For a transparent pixel only alpha is compared, as the colour beneath it does not show.
      // The others must be fully opaque and carry their exact table colour.
      if (c.transparent && index == c.transIndex) {
        ASSERT_EQ(got >> 24, 0u) << "pixel " << i << " should be transparent";
      } else {
        ASSERT_EQ(got, 0xFF000000u | static_cast<uint32_t>(colors[index])) << "pixel " << i;
      }
    }
  }
}

TEST(GifEncoder, ReadsOnlyTheViewedPixelsOfAStridedBottomUpView) {
  // A bottom-up buffer of 6 rows, 12 bytes each, holding a 5 x 4 frame at
  // column 3 of the top 4 rows; everything else is 0xEE and must stay unread.
  const int stride = 12, rows = 6, w = 5, h = 4, left = 3;
  // Frame values run from 0 to 34, so a padding byte read by mistake shows up as 238 in the
  // decoded indexes.
  std::vector<uint8_t> strip(static_cast<size_t>(stride * rows), 0xEE);
  std::vector<uint8_t> expected;
  for (int r = 0; r < h; ++r) {
    for (int x = 0; x < w; ++x) {
      const uint8_t v = static_cast<uint8_t>(r * 10 + x);
      strip[static_cast<size_t>((rows - 1 - r) * stride + left + x)] = v;
      expected.push_back(v);
    }
  }
  // The pointer names the top row's first pixel, at 5 * 12 + 3 = 63, and the negative stride steps
  // down through memory: row 3 starts at 27. Buffer rows 0 and 1 are never part of the frame.
  const FramePixels view{strip.data() + (rows - 1) * stride + left, -stride, w, h};
  const std::vector<int32_t> colors = RandomColors(256, 9);
  const auto decoded = DecodeWithGiflib(EncodeFrameGif(view, colors.data(), 256, false, 0));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->indexes, expected);
}

TEST(GifEncoder, NoPictureForAnEmptyOrOversizedFrame) {
  // Large enough for the 65535 x 1 frame at the end, which is really read.
  const std::vector<uint8_t> one(70000, 1);
  const int32_t colors[2] = {0, 0xFFFFFF};
  struct Case {
    int32_t w, h;
    const uint8_t* bits;
  };
  // The size fields have 16 bits, so 65536 would wrap to 0. Each side is tried alone at zero,
  // below zero and too large, and a null pixel pointer is tried with a valid size.
  for (const Case& c :
       {Case{0, 1, one.data()}, Case{1, 0, one.data()}, Case{0, 0, one.data()},
        Case{-3, 2, one.data()}, Case{2, -1, one.data()}, Case{65536, 1, one.data()},
        Case{1, 65536, one.data()}, Case{2, 2, nullptr}}) {
    EXPECT_TRUE(EncodeFrameGif(FramePixels{c.bits, c.w, c.w, c.h}, colors, 2, false, 0).empty())
        << c.w << "x" << c.h;
  }
  // The widest frame the size fields hold is still encoded.
  const auto gif = EncodeFrameGif(FramePixels{one.data(), 65535, 65535, 1}, colors, 2, false, 0);
  const auto decoded = DecodeWithGiflib(gif);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 65535);
}

TEST(GifEncoder, ColourCountOutsideTheTableIsClamped) {
  const TestFrame f = Flat(3, 3, 1);
  const std::vector<int32_t> colors = RandomColors(300, 10);
  // Of the 300 colours the first 256 are used, so entry 255 must still be the caller's own.
  const auto many = Encode(f, colors);
  const auto decoded = DecodeWithGiflib(many);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->colors[255], static_cast<uint32_t>(colors[255]));
  // A null colour pointer with a positive count gives an all-black table instead of an empty
  // result, and a negative count must give exactly the same bytes.
  const auto none = EncodeFrameGif(f.View(), nullptr, 5, false, 0);
  ASSERT_FALSE(none.empty());
  for (size_t i = 13; i < 781; ++i) ASSERT_EQ(none[i], 0);
  const auto negative = EncodeFrameGif(f.View(), colors.data(), -4, false, 0);
  EXPECT_EQ(negative, none);
}

}  // namespace
}  // namespace anigif
