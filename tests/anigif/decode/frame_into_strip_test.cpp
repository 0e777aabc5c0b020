// Decoding a re-packaged frame straight into the strip leaves exactly what the
// picture loader's picture drawn over the index colour table leaves there, for
// every kind of frame; and nothing is ever written outside the frame's area.
#include "anigif/decode/frame_into_strip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anigif/decode/frame_gif.h"
#include "anigif/decode/gif_parser.h"
#include "anigif/decode/picture_from_bytes.h"
#include "tests/anigif/decode/index_strip.h"
#include "tests/support/gif_builder.h"

namespace anigif {
namespace {

using decode_test::Strip;
using testsupport::GcePacked;
using testsupport::GifBuilder;
using testsupport::ImageSpec;

struct Case {
  std::string name;
  int colours;  // of the table the image is coloured by
  bool local;
  bool interlaced;
  std::optional<uint8_t> transparent;
  int indexes;  // pixel indexes run over 0..indexes-1, past the table when above colours
};

// Sends the same repackaged frame down two routes into strips of equal size and compares the whole
// strips, so a stray pixel outside the frame's area fails the test as well as a wrong index inside
// it.
TEST(DecodeFrameIntoStrip, LeavesWhatThePictureDrawnOverTheIndexTableLeaves) {
  const Case cases[] = {
      {"global table", 16, false, false, std::nullopt, 16},
      {"global table, indexes past its colours", 4, false, false, std::nullopt, 8},
      {"local table", 16, true, false, std::nullopt, 16},
      {"small local table, indexes past it", 2, true, false, std::nullopt, 4},
      {"local table of 8, indexes past it", 8, true, false, std::nullopt, 32},
      {"interlaced", 16, false, true, std::nullopt, 16},
      {"transparent index drawn like any other", 16, true, false, uint8_t{3}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int w = 7, h = 5;
    GifBuilder g;
    // A local case still gets a global table, of four colours, so the two tables differ in size in
    // each of those cases.
    g.Header(20, 20, c.local ? testsupport::GrayTable(4) : testsupport::RampTable(c.colours));
    ImageSpec s;
    s.left = 3;
    s.top = 2;
    s.width = w;
    s.height = h;
    s.interlaced = c.interlaced;
    if (c.local) s.localTable = testsupport::RampTable(c.colours, 9);
    // With 8 indexes the pixels run 1, 6, 3, 0, 5 and so on, which includes values past a table of
    // 4. The 35 pixels are enough to reach each index, even with 32.
    for (int i = 0; i < w * h; ++i)
      s.pixels.push_back(static_cast<uint8_t>((i * 5 + 1) % c.indexes));
    // The code size must cover the largest index: 2 bits reach 3, 4 bits reach 15 and 5 bits reach
    // 31.
    s.minCodeSize = c.indexes > 16 ? 5 : (c.indexes > 4 ? 4 : 2);
    g.Gce(GcePacked(1, c.transparent.has_value()), 10, c.transparent.value_or(0))
        .Image(s)
        .Trailer();
    const std::vector<uint8_t> bytes = g.Bytes();
    const vb::ByteArray buffer = vb::ByteArray::FromBytes(1, bytes.data(), bytes.size());
    ParsedGif parsed;
    ASSERT_EQ(ParseGifStream(buffer, parsed), 1);
    const std::vector<uint8_t> gif = RepackageFrame(buffer, parsed.Frames(1), parsed.FrameSpans(1));
    const vb::ByteArray frameGif = vb::ByteArray::FromBytes(1, gif.data(), gif.size());
    const auto count = static_cast<int32_t>(gif.size());

    // A copy, made after repackaging: the parsed Offset is a stream position that RepackageFrame
    // needs, whereas the decoder takes Offset as the x position in the strip.
    GifFrame placed = parsed.Frames(1);
    placed.Offset = 4;
    placed.StripY = 3;
    Strip direct(16, 12);
    EXPECT_EQ(DecodeFrameIntoStrip(frameGif, count, direct.view(), placed), h);

    Strip drawn(16, 12);
    const picture::PicturePtr pic = PictureFromBytes(frameGif, count);
    ASSERT_NE(pic, nullptr);
    // A picture's own coordinates run upwards, so the source starts at its full height and has a
    // negative height; otherwise the rows would come out upside down. The target 4, 3 matches
    // placed.
    ASSERT_TRUE(
        pic->Render(drawn.dc(), 4, 3, w, h, 0, pic->Height(), pic->Width(), -pic->Height()));
    EXPECT_EQ(direct.All(), drawn.All());
  }
}

TEST(DecodeFrameIntoStrip, AFrameOutsideTheStripOrNoGifWritesNothing) {
  GifBuilder g;
  g.Header(4, 4, testsupport::RampTable(4)).SolidImage(0, 0, 4, 4, 2).Trailer();
  const std::vector<uint8_t> bytes = g.Bytes();
  const vb::ByteArray gif = vb::ByteArray::FromBytes(1, bytes.data(), bytes.size());
  const auto count = static_cast<int32_t>(bytes.size());
  struct Place {
    std::string name;
    int32_t x, y, w, h, count;
  };
  // Each row breaks one condition and leaves the rest valid, so a missing check shows up under its
  // own name. At x = 7 a width of 4 ends at 11 in a strip of 10; five bytes don't even hold the
  // six-byte signature.
  const Place places[] = {
      {"past the right edge", 7, 0, 4, 4, count},      {"past the bottom", 0, 7, 4, 4, count},
      {"left of the strip", -1, 0, 4, 4, count},       {"above the strip", 0, -1, 4, 4, count},
      {"size not the image's", 0, 0, 3, 4, count},     {"no bytes", 0, 0, 4, 4, 0},
      {"more bytes than held", 0, 0, 4, 4, count + 1}, {"not a GIF", 0, 0, 4, 4, 5},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    Strip strip(10, 10);
    const std::vector<uint8_t> before = strip.All();
    GifFrame f;
    f.Offset = p.x;
    f.StripY = p.y;
    f.Width = p.w;
    f.Height = p.h;
    // Zero rows alone would not be enough, as the decoder could have written some pixels before it
    // gave up; hence the comparison with the strip as it was.
    EXPECT_EQ(DecodeFrameIntoStrip(gif, p.count, strip.view(), f), 0);
    EXPECT_EQ(strip.All(), before);
  }
  Strip strip(10, 10);
  GifFrame f;
  // 6 + 4 equals the strip's 10 exactly, so a bounds check that is one too strict would fail here.
  f.Offset = 6;
  f.StripY = 6;
  f.Width = f.Height = 4;
  EXPECT_EQ(DecodeFrameIntoStrip(gif, count, strip.view(), f), 4);  // the corner just fits
}

}  // namespace
}  // namespace anigif
