// The picture loader's wrapper: it decodes what it is given and never reads
// past the array.
#include "anigif/decode/picture_from_bytes.h"

#include <gtest/gtest.h>

#include "tests/support/gif_builder.h"

namespace anigif {
namespace {

vb::ByteArray OneBased(const std::vector<uint8_t>& bytes) {
  return vb::ByteArray::FromBytes(1, bytes.data(), bytes.size());
}

std::vector<uint8_t> SmallGif() {
  testsupport::GifBuilder g;
  g.Header(3, 2, testsupport::GrayTable(2)).SolidImage(0, 0, 3, 2, 1).Trailer();
  return g.Bytes();
}

TEST(PictureFromBytes, DecodesTheFirstCountBytes) {
  const auto gif = SmallGif();
  // Room after the stream, as FrameGif has: only Count bytes are handed over.
  auto padded = gif;
  padded.resize(gif.size() + 50, 0xEE);
  const auto pic = PictureFromBytes(OneBased(padded), static_cast<int32_t>(gif.size()));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->PixelWidth(), 3);
  EXPECT_EQ(pic->PixelHeight(), 2);
  EXPECT_EQ(pic->SourceBytes(), gif);
}

TEST(PictureFromBytes, NoPictureForCountsThatDoNotFitTheArray) {
  const auto gif = SmallGif();
  const vb::ByteArray bytes = OneBased(gif);
  EXPECT_EQ(PictureFromBytes(bytes, static_cast<int32_t>(gif.size()) + 1), nullptr);
  EXPECT_EQ(PictureFromBytes(bytes, 0), nullptr);
  EXPECT_EQ(PictureFromBytes(bytes, -4), nullptr);
  EXPECT_EQ(PictureFromBytes(vb::ByteArray{}, 10), nullptr);
}

TEST(PictureFromBytes, NoPictureForBytesTheLoaderRefuses) {
  const auto gif = SmallGif();
  EXPECT_EQ(PictureFromBytes(OneBased(gif), 20), nullptr);  // cut in the image
  const std::vector<uint8_t> junk(64, 0x41);
  EXPECT_EQ(PictureFromBytes(OneBased(junk), 64), nullptr);
}

}  // namespace
}  // namespace anigif
