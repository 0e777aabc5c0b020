// The re-packaged frame, byte for byte, and what giflib reads from it: the
// frame's own indexes over the index palette, at 0, 0 of a screen of its size,
// with no transparency.
#include "anigif/decode/frame_gif.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anigif/decode/gif_parser.h"
#include "tests/support/gif_builder.h"
#include "tests/support/giflib_slurp.h"

namespace anigif {
namespace {

using testsupport::GcePacked;
using testsupport::GifBuilder;
using testsupport::ImageSpec;

// The step of 5 is odd, so with a power of two as colours neighbouring pixels differ and the
// indexes take turns: four colours give 3, 0, 1, 2 and so on. Each index stays below colours and
// so inside the table.
std::vector<uint8_t> Pattern(int w, int h, int colours) {
  std::vector<uint8_t> p(size_t(w) * h);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i * 5 + 3) % colours);
  return p;
}

// Keeps the source beside its parsed form, because Expected copies from bytes at the offsets the
// builder recorded, while RepackageFrame reads buffer.
struct Stream {
  std::vector<uint8_t> bytes;
  vb::ByteArray buffer;
  ParsedGif parsed;
  GifBuilder builder;
};

// Screen 7 x 5 (packed 0xF1: four global colours), background 3, aspect 0x31;
// one 4 x 3 image at (3, 2).
Stream Make(bool withGce, std::vector<testsupport::Rgb> localTable, bool interlaced = false,
            const char* signature = "GIF89a") {
  Stream s;
  s.builder.Signature(signature).Screen(7, 5, testsupport::GrayTable(4), 3, 0x31);
  if (withGce) s.builder.Gce(GcePacked(2, true, true), 12, 2);
  ImageSpec im;
  im.left = 3;
  im.top = 2;
  im.width = 4;
  im.height = 3;
  im.interlaced = interlaced;
  // Has to be read before the table is moved into the image on the next line; afterwards its size
  // can't be relied on.
  const int colours = localTable.empty() ? 4 : static_cast<int>(localTable.size());
  im.localTable = std::move(localTable);
  im.pixels = Pattern(4, 3, colours);
  s.builder.Image(im).Trailer();
  s.bytes = s.builder.Bytes();
  // The array starts at 1, so byte k of s.bytes is element k + 1 of buffer.
  s.buffer = vb::ByteArray::FromBytes(1, s.bytes.data(), s.bytes.size());
  // An EXPECT, since gtest's ASSERT macros return without a value and can't be used in a function
  // that returns a Stream.
  EXPECT_EQ(ParseGifStream(s.buffer, s.parsed), 1);
  return s;
}

std::vector<uint8_t> Repackage(const Stream& s) {
  return RepackageFrame(s.buffer, s.parsed.Frames(1), s.parsed.FrameSpans(1));
}

// The expected re-packaged GIF, assembled from the layout.
std::vector<uint8_t> Expected(const Stream& s, bool withGce, int localColours) {
  // The signature in its canonical letter case, the version as in the stream.
  std::vector<uint8_t> e = {'G', 'I', 'F', s.bytes[3], s.bytes[4], 'a'};
  // The screen shrinks to the image's 4 x 3, low byte first. 0xF1 | 0x87 is 0xF7: the global table
  // flag and the size for 256 entries are set, the other bits stay. Background and aspect are
  // carried over.
  e.insert(e.end(), {4, 0, 3, 0, static_cast<uint8_t>(0xF1 | 0x87), 3, 0x31});
  e.insert(e.end(), IndexPalette().begin(), IndexPalette().end());
  if (withGce) {
    // Packed 0x0B without its transparency bit.
    e.insert(e.end(), {0x21, 0xF9, 0x04, 0x0A, 12, 0, 2, 0});
  }
  const size_t start = s.builder.ImageStarts()[0];
  const size_t end = s.builder.ImageEnds()[0];
  e.push_back(0x2C);
  e.insert(e.end(), {0, 0, 0, 0, 4, 0, 3, 0});
  e.push_back(s.bytes[start + 9]);  // packed byte as in the stream
  // Ten bytes are the separator, four 16-bit fields and the packed byte. A local table is swapped
  // for as many index palette entries, so 8 colours skip 24 bytes here and write 24, and the image
  // keeps its length.
  size_t rest = start + 10;
  if (localColours > 0) {
    e.insert(e.end(), IndexPalette().begin(), IndexPalette().begin() + 3 * localColours);
    rest += 3 * localColours;
  }
  // The code size and the data blocks are copied untouched; the pixels are not compressed again.
  e.insert(e.end(), s.bytes.begin() + rest, s.bytes.begin() + end);
  e.push_back(0x3B);
  return e;
}

TEST(IndexPalette, EntryIIsBlueI) {
  const auto& p = IndexPalette();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(p[3 * i], 0);
    EXPECT_EQ(p[3 * i + 1], 0);
    EXPECT_EQ(p[3 * i + 2], i);
  }
}

TEST(RepackageFrame, WithControlExtensionAndLocalTable) {
  const Stream s = Make(true, testsupport::RampTable(8, 40));
  const auto got = Repackage(s);
  EXPECT_EQ(got, Expected(s, true, 8));
  // 6 bytes of signature, 7 of screen, 768 of palette and 8 of control extension make 789 before
  // the image, and the trailer adds one. Without the extension the sum is 782.
  EXPECT_EQ(got.size(), size_t{790} + s.parsed.FrameSpans(1).Length);
  EXPECT_EQ(got[784], 0x0A);  // position 785: disposal and user-input bits kept
  EXPECT_EQ(got[789], 0x2C);  // D = 790
}

TEST(RepackageFrame, WithoutControlExtensionTheImageFollowsThePalette) {
  const Stream s = Make(false, {});
  const auto got = Repackage(s);
  EXPECT_EQ(got, Expected(s, false, 0));
  EXPECT_EQ(got[781], 0x2C);  // D = 782
  EXPECT_EQ(got.size(), size_t{782} + s.parsed.FrameSpans(1).Length);
}

TEST(RepackageFrame, SmallestLocalTableAndTheSignatureInItsCanonicalCase) {
  const struct {
    const char* written;
    const char* repackaged;
  } cases[] = {{"gif87a", "GIF87a"}, {"Gif89A", "GIF89a"}, {"GIF89a", "GIF89a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const Stream s = Make(true, testsupport::RampTable(2, 1), false, c.written);
    const auto got = Repackage(s);
    EXPECT_EQ(got, Expected(s, true, 2));
    EXPECT_EQ(std::string(got.begin(), got.begin() + 6), c.repackaged);
    // giflib reads the frame's own indexes from it.
    const testsupport::SlurpedGif d = testsupport::SlurpWithGiflib(got);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.images.size(), 1u);
    EXPECT_EQ(d.images[0].indexes, Pattern(4, 3, 2));
  }
}

TEST(RepackageFrame, GiflibReadsTheFramesOwnIndexesWithoutTransparency) {
  // Interlacing and the local table each change the packed byte of the image, so the four
  // combinations are tried.
  for (bool interlaced : {false, true}) {
    for (bool local : {false, true}) {
      SCOPED_TRACE(std::to_string(interlaced) + std::to_string(local));
      const Stream s =
          Make(true, local ? testsupport::RampTable(16, 9) : std::vector<testsupport::Rgb>{},
               interlaced);
      const auto got = Repackage(s);
      const testsupport::SlurpedGif d = testsupport::SlurpWithGiflib(got);
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.screenWidth, 4);
      EXPECT_EQ(d.screenHeight, 3);
      ASSERT_EQ(d.images.size(), 1u);
      const testsupport::SlurpedImage& im = d.images[0];
      EXPECT_EQ(im.left, 0);
      EXPECT_EQ(im.top, 0);
      EXPECT_EQ(im.interlaced, interlaced);
      // The source marks index 2 as transparent; the repackaged frame must drop that while keeping
      // the disposal and delay checked below.
      EXPECT_EQ(im.transparentIndex, -1);
      EXPECT_EQ(im.disposal, 2);
      EXPECT_EQ(im.delayCs, 12);
      // The same pattern is expected for interlaced frames, so the rows are compared in display
      // order.
      EXPECT_EQ(im.indexes, Pattern(4, 3, local ? 16 : 4));
      // Entry i has just its blue byte set, to i, so as a number the colour equals its index.
      for (int i = 0; i < im.colorCount; ++i) EXPECT_EQ(im.colors[i], static_cast<uint32_t>(i));
    }
  }
}

TEST(RepackageFrame, BytesOutsideTheStreamAreTheSubscriptError) {
  const Stream s = Make(true, {});
  FrameSpan past = s.parsed.FrameSpans(1);
  past.Length = static_cast<int32_t>(s.bytes.size()) - past.Start + 2;  // one byte past the end
  EXPECT_THROW(RepackageFrame(s.buffer, s.parsed.Frames(1), past), vb::RuntimeError);
  FrameSpan tiny{5, s.parsed.FrameSpans(1).Start};
  EXPECT_THROW(RepackageFrame(s.buffer, s.parsed.Frames(1), tiny), vb::RuntimeError);
  GifFrame gceOff = s.parsed.Frames(1);
  // Offset is used here as a position in the stream. An eight-byte control extension starting this
  // close to the end would run past it.
  gceOff.Offset = static_cast<int32_t>(s.bytes.size()) - 3;
  EXPECT_THROW(RepackageFrame(s.buffer, gceOff, s.parsed.FrameSpans(1)), vb::RuntimeError);
}

TEST(RepackageFrame, HeaderIntoAShortFrameGifIsTheSubscriptError) {
  const Stream s = Make(false, {});
  // The header with its palette takes 13 + 768 = 781 bytes, so 700 can't hold it.
  vb::ByteArray small = vb::ByteArray::OneDim(1, 700);
  EXPECT_THROW(WriteFrameGifHeader(s.buffer, small), vb::RuntimeError);
}

}  // namespace
}  // namespace anigif
