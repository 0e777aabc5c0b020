// A stream given in pieces decodes exactly as the same bytes in one block, for
// every way of cutting it into three pieces (empty ones too): whole images,
// interlaced ones, data cut off at any kind of place and data that breaks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/picture/gif_first_image.h"
#include "tests/support/gif_builder.h"

namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;

constexpr int kW = 6, kH = 5;

struct Decoded {
  std::optional<picture::DecodedIndexes> result;
  std::vector<uint8_t> target;  // kH rows of kW, written bottom row first
};

// Into a bottom-up target, as the strip is, every byte 0xEE beforehand.
template <typename Decode>
Decoded Into(Decode decode) {
  Decoded d;
  d.target.assign(size_t{kW} * kH, 0xEE);
  picture::IndexRows rows;
  rows.top = d.target.data() + size_t{kW} * (kH - 1);
  rows.rowStep = -kW;
  rows.width = kW;
  rows.height = kH;
  d.result = decode(rows);
  return d;
}

void ExpectSame(const Decoded& got, const Decoded& want) {
  ASSERT_EQ(got.result.has_value(), want.result.has_value());
  if (want.result) {
    EXPECT_EQ(got.result->rows, want.result->rows);
    EXPECT_EQ(got.result->colourCount, want.result->colourCount);
  }
  EXPECT_EQ(got.target, want.target);
}

struct Stream {
  std::string name;
  std::vector<uint8_t> bytes;
  bool terminated;  // the image's data ends in its terminator
};

std::vector<Stream> Streams() {
  auto make = [](bool interlaced, std::optional<std::vector<uint8_t>> raw = std::nullopt) {
    GifBuilder g;
    g.Header(kW, kH, testsupport::RampTable(8));
    ImageSpec s;
    s.width = kW;
    s.height = kH;
    s.interlaced = interlaced;
    s.subBlockSize = 4;  // many sub-blocks, so cuts fall in all kinds of places
    for (int i = 0; i < kW * kH; ++i) s.pixels.push_back(static_cast<uint8_t>((i * 3) % 8));
    s.rawData = std::move(raw);
    g.Image(s).Trailer();
    return g;
  };
  std::vector<Stream> out;
  const GifBuilder plain = make(false);
  const GifBuilder interlaced = make(true);
  out.push_back({"whole", plain.Bytes(), true});
  out.push_back({"interlaced", interlaced.Bytes(), true});
  const size_t dataStart = plain.ImageStarts()[0] + 11;  // past the code size
  const size_t dataEnd = plain.ImageEnds()[0];           // past the terminator
  for (size_t cut : {dataStart + 1, dataStart + 5, dataStart + 7, dataEnd - 3, dataEnd - 1}) {
    out.push_back({"cut at " + std::to_string(cut), plain.Truncated(cut), false});
  }
  // Cut inside a block, with a trailer byte after the cut.
  std::vector<uint8_t> withTrailer = plain.Truncated(dataStart + 6);
  withTrailer.push_back(0x3B);
  out.push_back({"cut, then a trailer", withTrailer, false});
  const size_t iStart = interlaced.ImageStarts()[0] + 11;
  out.push_back({"interlaced, cut", interlaced.Truncated(iStart + 9), false});
  out.push_back({"data that breaks", make(false, std::vector<uint8_t>(9, 0xFF)).Bytes(), true});
  return out;
}

TEST(DecodeFirstGifImageIntoPieces, EveryCutIntoThreePiecesDecodesAsTheWholeBytes) {
  bool somePartly = false;  // the cuts do leave images of which only some rows decode
  for (const Stream& s : Streams()) {
    SCOPED_TRACE(s.name);
    const std::vector<uint8_t>& b = s.bytes;
    const Decoded whole = Into([&](const picture::IndexRows& rows) {
      return picture::DecodeFirstGifImageInto(b.data(), b.size(), rows);
    });
    if (whole.result && whole.result->rows < kH) somePartly = true;
    std::vector<picture::ImageData> hints = {picture::ImageData::kMayBeCutOff};
    if (s.terminated) hints.push_back(picture::ImageData::kTerminated);
    for (picture::ImageData hint : hints) {
      for (size_t i = 0; i <= b.size(); ++i) {
        for (size_t j = i; j <= b.size(); ++j) {
          // Each piece in a block of its own, followed by bytes that are not the
          // next piece's, so a read past a piece's end shows.
          std::vector<uint8_t> own[3] = {
              {b.begin(), b.begin() + i}, {b.begin() + i, b.begin() + j}, {b.begin() + j, b.end()}};
          picture::BytePiece pieces[3];
          for (int k = 0; k < 3; ++k) {
            pieces[k] = {own[k].data(), own[k].size()};
            own[k].insert(own[k].end(), 16, 0xA5);
            pieces[k].bytes = own[k].data();
          }
          const Decoded got = Into([&](const picture::IndexRows& rows) {
            return picture::DecodeFirstGifImageInto(pieces, rows, hint);
          });
          SCOPED_TRACE("pieces at " + std::to_string(i) + ", " + std::to_string(j));
          ExpectSame(got, whole);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
  EXPECT_TRUE(somePartly);
}

TEST(DecodeFirstGifImageIntoPieces, NoBytesOrAPieceWithoutItsBytesGiveNothing) {
  GifBuilder g;
  g.Header(kW, kH, testsupport::RampTable(8)).SolidImage(0, 0, kW, kH, 3).Trailer();
  const std::vector<uint8_t> b = g.Bytes();
  const picture::BytePiece none[1] = {{nullptr, 0}};
  const picture::BytePiece missing[2] = {{b.data(), 10}, {nullptr, b.size() - 10}};
  for (std::span<const picture::BytePiece> pieces :
       {std::span<const picture::BytePiece>(none), std::span<const picture::BytePiece>(missing),
        std::span<const picture::BytePiece>()}) {
    const Decoded got = Into([&](const picture::IndexRows& rows) {
      return picture::DecodeFirstGifImageInto(pieces, rows, picture::ImageData::kMayBeCutOff);
    });
    EXPECT_FALSE(got.result.has_value());
    EXPECT_EQ(got.target, std::vector<uint8_t>(size_t{kW} * kH, 0xEE));
  }
}

}  // namespace
