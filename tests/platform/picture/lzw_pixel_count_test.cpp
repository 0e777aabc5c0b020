// The pixel count of LZW data agrees with giflib on every intact stream a real
// encoder writes (code widths up to 12 bits, a full table, long strings and the
// code that names the entry it makes), and ends at the damage of a broken one.
// The cheap guess check finds a code that no table holds on the same streams.
#include "platform/picture/lzw_pixel_count.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/gif_first_image.h"
#include "tests/platform/picture/egif_fixture.h"
#include "tests/support/gif_builder.h"
#include "tests/support/giflib_decode.h"

namespace {

using picture::LzwGuessCheck;
using picture::LzwPixelCount;
using picture_test::GifSpec;

struct CodeStream {
  int minCodeSize = 0;
  std::vector<std::vector<uint8_t>> blocks;  // the data sub-blocks' bytes
};

int ReadVector(GifFileType* gif, GifByteType* out, int length) {
  auto* in = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(length), in->first->size() - in->second);
  std::copy_n(in->first->data() + in->second, n, out);
  in->second += n;
  return static_cast<int>(n);
}

// The first image's code stream as giflib reads it from the file.
CodeStream CodesOf(const std::vector<uint8_t>& gifBytes) {
  std::pair<const std::vector<uint8_t>*, size_t> in{&gifBytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, ReadVector, &error);
  CodeStream s;
  if (gif == nullptr) return s;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  while (DGifGetRecordType(gif, &type) != GIF_ERROR && type == EXTENSION_RECORD_TYPE) {
    int code = 0;
    GifByteType* block = nullptr;
    DGifGetExtension(gif, &code, &block);
    while (block != nullptr) DGifGetExtensionNext(gif, &block);
  }
  GifByteType* block = nullptr;
  if (type == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(gif) != GIF_ERROR &&
      DGifGetCode(gif, &s.minCodeSize, &block) != GIF_ERROR) {
    while (block != nullptr) {
      s.blocks.emplace_back(block + 1, block + 1 + block[0]);
      if (DGifGetCodeNext(gif, &block) == GIF_ERROR) break;
    }
  }
  DGifCloseFile(gif, &error);
  return s;
}

// Fed in the sub-blocks as they are, or a byte at a time.
uint64_t Count(const CodeStream& s, uint64_t wanted, bool byteByByte) {
  LzwPixelCount count(s.minCodeSize, wanted);
  for (const std::vector<uint8_t>& block : s.blocks) {
    if (byteByByte) {
      for (const uint8_t b : block)
        if (!count.Feed(&b, 1)) return count.Pixels();
    } else if (!count.Feed(block.data(), block.size())) {
      return count.Pixels();
    }
  }
  return count.Pixels();
}

struct Shape {
  std::string name;
  int width, height, colours;
  uint8_t (*at)(int x, int y);
};

const Shape kNoise = {"noise, 256 colours", 200, 150, 256, [](int x, int y) {
                        return static_cast<uint8_t>((x * 7919 + y * 104729 + x * y) >> 3);
                      }};

// The shape's code stream as giflib's encoder writes it.
CodeStream EncodedByGiflib(const Shape& shape) {
  GifSpec spec;
  spec.screenWidth = spec.width = shape.width;
  spec.screenHeight = spec.height = shape.height;
  spec.globalTable = picture_test::RampTable(shape.colours);
  for (int y = 0; y < shape.height; ++y)
    for (int x = 0; x < shape.width; ++x)
      spec.indexes.push_back(static_cast<uint8_t>(shape.at(x, y) % shape.colours));
  return CodesOf(picture_test::WriteGif(spec));
}

TEST(LzwPixelCount, AnIntactStreamOfGiflibsEncoderHoldsEveryPixel) {
  const Shape shapes[] = {
      // Noise fills the table again and again: 12-bit codes and clear codes.
      kNoise,
      // One colour: ever longer strings, each named by the code that makes it.
      {"flat", 300, 200, 4, [](int, int) { return uint8_t{3}; }},
      {"stripes, 2 colours", 97, 61, 2, [](int x, int y) { return uint8_t((x / 3 + y) % 2); }},
      {"one pixel", 1, 1, 2, [](int, int) { return uint8_t{1}; }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const CodeStream codes = EncodedByGiflib(shape);
    ASSERT_FALSE(codes.blocks.empty());
    const uint64_t pixels = uint64_t(shape.width) * shape.height;
    EXPECT_EQ(Count(codes, pixels, false), pixels);
    EXPECT_EQ(Count(codes, pixels, true), pixels);
    // Codes past the image's last pixel are not counted.
    EXPECT_EQ(Count(codes, pixels / 2 + 1, false), pixels / 2 + 1);
  }
}

// The codes (clear and end codes among them) packed at the widths giflib
// reads them: after a clear the first code makes no entry and each later one
// makes the next, up to 4095; the code after the one that fills the codes of
// a width is a bit wider, up to 12 bits.
std::vector<uint8_t> Pack(const std::vector<uint32_t>& codes, int minCodeSize) {
  const uint32_t clear = 1u << minCodeSize;
  int width = minCodeSize + 1;
  uint32_t entry = clear + 2;  // the entry the next code makes
  bool fresh = true;
  std::vector<uint8_t> out;
  uint64_t acc = 0;
  int bits = 0;
  for (const uint32_t code : codes) {
    acc |= uint64_t{code} << bits;
    for (bits += width; bits >= 8; bits -= 8, acc >>= 8) out.push_back(uint8_t(acc & 0xFF));
    if (code == clear) {
      width = minCodeSize + 1;
      entry = clear + 2;
      fresh = true;
    } else if (fresh) {
      fresh = false;
    } else if (entry < 4096) {
      if (entry + 1 == (1u << width) && width < 12) ++width;
      ++entry;
    }
  }
  if (bits > 0) out.push_back(uint8_t(acc & 0xFF));
  return out;
}

// The codes with no clear code after the first, as some encoders write them
// (a deferred clear): from the second code on each makes the next entry, the
// width grows with the table to 12 bits and stays there once it is full.
std::vector<uint8_t> WithoutClear(const std::vector<uint32_t>& codes, int minCodeSize) {
  const uint32_t clear = 1u << minCodeSize;
  std::vector<uint32_t> all{clear};
  all.insert(all.end(), codes.begin(), codes.end());
  all.push_back(clear + 1);
  return Pack(all, minCodeSize);
}

TEST(LzwPixelCount, ATableThatFillsWithoutAClearCodeHoldsEveryPixel) {
  constexpr int kW = 100, kH = 43;
  constexpr uint32_t kClear = 4;  // minimum code size 2
  // Literals until the table is full (the 4091st code makes its last entry,
  // 4095), then three codes that name its last entries.
  std::vector<uint32_t> codes;
  std::vector<uint8_t> pixels;
  for (int i = 0; i < kW * kH - 6; ++i) {
    pixels.push_back(static_cast<uint8_t>((i * 3 + i / 7) % 4));
    codes.push_back(pixels.back());
  }
  // Entry clear + n is the literals of codes n - 1 and n.
  auto entry = [&](uint32_t e) {
    const size_t n = e - kClear;
    return std::vector<uint8_t>{pixels[n - 2], pixels[n - 1]};
  };
  std::vector<uint8_t> tail;
  for (const uint32_t e : {4095u, 4094u, 4095u}) {
    codes.push_back(e);
    const std::vector<uint8_t> s = entry(e);
    tail.insert(tail.end(), s.begin(), s.end());
  }
  pixels.insert(pixels.end(), tail.begin(), tail.end());
  testsupport::ImageSpec image;
  image.width = kW;
  image.height = kH;
  image.minCodeSize = 2;
  image.rawData = WithoutClear(codes, 2);
  testsupport::GifBuilder g;
  g.Header(kW, kH, testsupport::RampTable(4)).Image(image).Trailer();
  const std::vector<uint8_t> gif = g.Bytes();
  // giflib reads the stream back as written.
  const std::optional<testsupport::DecodedImage> slurped = testsupport::DecodeWithGiflib(gif);
  ASSERT_TRUE(slurped.has_value());
  ASSERT_EQ(slurped->indexes, pixels);

  LzwPixelCount count(2, pixels.size());
  EXPECT_FALSE(count.Feed(image.rawData->data(), image.rawData->size()));
  EXPECT_EQ(count.Pixels(), pixels.size());
  const std::optional<picture::GifFirstImage> decoded =
      picture::DecodeFirstGifImage(gif.data(), gif.size());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->decodedRows, kH);
}

TEST(LzwPixelCount, EndsAtTheFirstCodeNoTableHoldsAndAtAnEarlyEndCode) {
  std::vector<uint8_t> pixels(100);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 5);
  const auto count = [](const std::vector<uint8_t>& data, int minCodeSize, uint64_t wanted) {
    LzwPixelCount c(minCodeSize, wanted);
    EXPECT_FALSE(c.Feed(data.data(), data.size()));  // the count is final within the data
    return c.Pixels();
  };
  for (const size_t at : {size_t{0}, size_t{1}, size_t{12}, size_t{13}, size_t{57}, size_t{99}}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(count(testsupport::LzwEncodeWithBadCode(pixels, 4, at), 4, 100), at);
  }
  // The end code after 60 of 100 pixels.
  EXPECT_EQ(count(testsupport::LzwEncode({pixels.begin(), pixels.begin() + 60}, 3), 3, 100), 60u);
  // Data that stops: the count so far, and not final.
  const std::vector<uint8_t> whole = testsupport::LzwEncode(pixels, 3);
  LzwPixelCount cut(3, 100);
  EXPECT_TRUE(cut.Feed(whole.data(), whole.size() / 2));
  EXPECT_GT(cut.Pixels(), 0u);
  EXPECT_LT(cut.Pixels(), 100u);
}

TEST(LzwPixelCount, AMinimumCodeSizeGiflibRefusesHoldsNothing) {
  const std::vector<uint8_t> data = testsupport::LzwEncode(std::vector<uint8_t>(8, 1), 2);
  for (const int size : {-1, 9, 12}) {
    LzwPixelCount c(size, 8);
    EXPECT_FALSE(c.Feed(data.data(), data.size()));
    EXPECT_EQ(c.Pixels(), 0u);
    // The guess check takes it for a guess: the pixel count then has the last word.
    LzwGuessCheck g(size);
    EXPECT_TRUE(g.Guessed());
    EXPECT_FALSE(g.Feed(data.data(), data.size()));
  }
}

// ---- LzwGuessCheck against LzwPixelCount ----

CodeStream InSubBlocks(const std::vector<uint8_t>& data, int minCodeSize) {
  CodeStream s;
  s.minCodeSize = minCodeSize;
  for (size_t i = 0; i < data.size(); i += 255)
    s.blocks.emplace_back(data.begin() + i, data.begin() + std::min(data.size(), i + 255));
  return s;
}

enum class Feeding { kAllAtOnce, kSubBlocks, kByteByByte };

// Whether the walk (either class) still wants bytes once the stream is fed.
template <typename Walk>
bool FeedStream(Walk& walk, const CodeStream& s, Feeding feeding) {
  if (feeding == Feeding::kAllAtOnce) {
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& block : s.blocks)
      all.insert(all.end(), block.begin(), block.end());
    return walk.Feed(all.data(), all.size());
  }
  for (const std::vector<uint8_t>& block : s.blocks) {
    if (feeding == Feeding::kSubBlocks) {
      if (!walk.Feed(block.data(), block.size())) return false;
    } else {
      for (const uint8_t b : block)
        if (!walk.Feed(&b, 1)) return false;
    }
  }
  return true;
}

// Literal codes after a clear; code n (from 1) makes entry clear + n from n = 2 on.
std::vector<uint32_t> ClearAndLiterals(size_t n, int minCodeSize) {
  const uint32_t clear = 1u << minCodeSize;
  std::vector<uint32_t> codes{clear};
  for (size_t i = 0; i < n; ++i) codes.push_back(static_cast<uint32_t>((i * 3 + i / 7) % clear));
  return codes;
}

// The pixels giflib decodes the data to: it fills an image of that many and no more.
bool GiflibDecodes(const std::vector<uint8_t>& data, int minCodeSize, uint64_t pixels) {
  const auto decodes = [&](uint64_t width) {
    testsupport::ImageSpec image;
    image.width = static_cast<uint16_t>(width);
    image.height = 1;
    image.minCodeSize = minCodeSize;
    image.rawData = data;
    testsupport::GifBuilder g;
    g.Header(image.width, 1, testsupport::RampTable(1 << minCodeSize)).Image(image).Trailer();
    return testsupport::DecodeWithGiflib(g.Bytes()).has_value();
  };
  return decodes(pixels) && !decodes(pixels + 1);
}

TEST(LzwGuessCheck, FindsACodeNoTableHoldsWhereThePixelCountEnds) {
  struct Case {
    std::string name;
    CodeStream stream;
    bool guessed;
    // Where LzwPixelCount ends, at an end code or a code no table holds;
    // unset: the data stops first, and neither walk is done.
    std::optional<uint64_t> pixels;
  };
  std::vector<Case> cases;

  for (const Shape& shape :
       {kNoise, Shape{"flat", 300, 200, 4, [](int, int) { return uint8_t{3}; }},
        Shape{"stripes, 2 colours", 97, 61, 2,
              [](int x, int y) { return uint8_t((x / 3 + y) % 2); }}})
    cases.push_back({"giflib, " + shape.name, EncodedByGiflib(shape), false,
                     uint64_t(shape.width) * shape.height});

  // m = 2: the table fills with no clear code (literals from the 4091st code
  // on make no entry; 4095 and 4094 are two pixels each), then a clear code
  // and literals that widen the codes from 3 bits again.
  std::vector<uint32_t> full = ClearAndLiterals(4294, 2);
  for (const uint32_t code : {4095u, 4094u, 4095u}) full.push_back(code);
  for (uint32_t i = 0; i < 100; ++i) full.push_back(i % 4);
  const size_t fullPixels = 4294 + 6 + 100;
  {
    std::vector<uint32_t> codes = full;
    const std::vector<uint32_t> again = ClearAndLiterals(600, 2);
    codes.insert(codes.end(), again.begin(), again.end());
    codes.push_back(5);
    const std::vector<uint8_t> data = Pack(codes, 2);
    ASSERT_TRUE(GiflibDecodes(data, 2, fullPixels + 600));
    cases.push_back(
        {"a table that fills with no clear code", InSubBlocks(data, 2), false, fullPixels + 600});
  }
  // After the full table's clear, the first code (a literal's place) and the
  // second (the first that makes an entry) naming entry 6 or 7 before it is made.
  for (const size_t second : {0, 1}) {
    std::vector<uint32_t> codes = full;
    codes.push_back(4);
    if (second) codes.push_back(2);
    codes.push_back(second ? 7 : 6);
    codes.push_back(5);
    cases.push_back({"after a full table's clear, code " + std::to_string(second + 1),
                     InSubBlocks(Pack(codes, 2), 2), true, fullPixels + second});
  }

  // m = 8, literals with no clear code: code n makes entry 256 + n, and the
  // first 10, 11 and 12-bit codes are codes 256, 768 and 1792.
  constexpr uint32_t kClear = 256;
  const std::vector<uint32_t> literals = ClearAndLiterals(4000, 8);
  {
    // The code naming the entry it makes holds it: after a clear, where the
    // codes widen (entry 511), at each width and as the table fills (4095).
    std::vector<uint32_t> codes = literals;
    const size_t kwkwk[] = {2, 200, 255, 256, 1000, 1792, 2500, 3000, 3839};
    for (const size_t n : kwkwk) codes[n] = kClear + static_cast<uint32_t>(n);
    codes.push_back(kClear + 1);
    const std::vector<uint8_t> data = Pack(codes, 8);
    // Each is two pixels, but code 256, after 255, names three.
    const uint64_t pixels = 4000 + std::size(kwkwk) + 1;
    ASSERT_TRUE(GiflibDecodes(data, 8, pixels));
    cases.push_back({"codes naming the entry they make", InSubBlocks(data, 8), false, pixels});
  }
  // One past the entry the code makes: at the first code of a width and the
  // next, at four codes in a row of 12 bits, and 4095 just before it is made.
  for (const size_t n : {256, 257, 768, 1792, 1793, 3000, 3001, 3002, 3003, 3838}) {
    std::vector<uint32_t> codes = literals;
    codes[n] = std::min<uint32_t>(kClear + static_cast<uint32_t>(n) + 1, 4095);
    codes.push_back(kClear + 1);
    cases.push_back({"a code past the next entry, code " + std::to_string(n),
                     InSubBlocks(Pack(codes, 8), 8), true, n - 1});
  }

  // 9-bit literals with a clear code before pixels 0, 253, 506 ...: the bad
  // code at four pixels in a row, and first and second after a clear.
  std::vector<uint8_t> noise(1000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
  for (const size_t at : {100, 101, 102, 103, 253, 254})
    cases.push_back({"a bad code at pixel " + std::to_string(at),
                     InSubBlocks(testsupport::LzwEncodeWithBadCode(noise, 8, at), 8), true, at});

  // An end code, and any code after it, ends the walk.
  {
    std::vector<uint8_t> data = testsupport::LzwEncode({noise.begin(), noise.begin() + 60}, 8);
    data.insert(data.end(), 16, 0xFF);
    cases.push_back({"an early end code", InSubBlocks(data, 8), false, 60});
  }
  // Data that stops before its end code.
  {
    CodeStream cut = EncodedByGiflib(kNoise);
    cut.blocks.resize(cut.blocks.size() / 2);
    cases.push_back({"data that stops", cut, false, std::nullopt});
  }

  for (const Case& c : cases) {
    for (const Feeding feeding : {Feeding::kAllAtOnce, Feeding::kSubBlocks, Feeding::kByteByByte}) {
      SCOPED_TRACE(c.name + (feeding == Feeding::kAllAtOnce   ? ", all at once"
                             : feeding == Feeding::kSubBlocks ? ", in sub-blocks"
                                                              : ", byte by byte"));
      LzwGuessCheck guess(c.stream.minCodeSize);
      const bool guessOpen = FeedStream(guess, c.stream, feeding);
      EXPECT_EQ(guess.Guessed(), c.guessed);
      LzwPixelCount count(c.stream.minCodeSize, UINT64_MAX);
      const bool countOpen = FeedStream(count, c.stream, feeding);
      EXPECT_EQ(guessOpen, !c.pixels.has_value());
      EXPECT_EQ(countOpen, guessOpen);
      if (c.pixels) {
        EXPECT_EQ(count.Pixels(), *c.pixels);
      }
    }
  }
}

}  // namespace
