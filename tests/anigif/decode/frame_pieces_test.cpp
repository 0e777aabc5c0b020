// What the loader reads of a frame during the build (its lean pieces) leaves
// in the strip exactly what the frame's stand-alone re-packaged GIF leaves
// there, with the same rows reported, for every kind of frame and stream: the
// colour tables it leaves out never change an index.
#include "anigif/decode/frame_pieces.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "anigif/decode/frame_gif.h"
#include "anigif/decode/frame_into_strip.h"
#include "anigif/decode/gif_parser.h"
#include "platform/base/runtime_error.h"
#include "tests/anigif/decode/index_strip.h"
#include "tests/support/gif_builder.h"

namespace anigif {
namespace {

using decode_test::Strip;
using testsupport::GcePacked;
using testsupport::GifBuilder;
using testsupport::ImageSpec;

ImageSpec Image(int w, int h, int indexes, std::vector<testsupport::Rgb> local = {},
                bool interlaced = false) {
  ImageSpec s;
  s.left = 1;
  s.top = 2;
  s.width = static_cast<uint16_t>(w);
  s.height = static_cast<uint16_t>(h);
  s.localTable = std::move(local);
  s.interlaced = interlaced;
  s.subBlockSize = 6;  // several sub-blocks in a small frame
  for (int i = 0; i < w * h; ++i)
    s.pixels.push_back(static_cast<uint8_t>((i * 7 + i / w) % indexes));
  return s;
}

struct StreamCase {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<StreamCase> Streams() {
  std::vector<StreamCase> out;
  {
    GifBuilder g;  // indexes past a small global table, a background index past it too
    g.Header(20, 20, testsupport::RampTable(4), 200).Image(Image(7, 5, 8)).Trailer();
    out.push_back({"global table of 4, indexes past it", g.Bytes()});
  }
  {
    GifBuilder g;
    g.Header(20, 20, testsupport::RampTable(16));
    g.Image(Image(7, 5, 5, testsupport::RampTable(2, 3)));
    g.Image(Image(6, 4, 20, testsupport::RampTable(8, 5)));
    g.Image(Image(9, 3, 256, testsupport::RampTable(256, 7)));
    g.Trailer();
    out.push_back({"local tables of 2, 8 and 256, indexes past the small ones", g.Bytes()});
  }
  {
    GifBuilder g;  // no global table at all
    g.Signature("GIF89a").Screen(20, 20);
    g.Image(Image(5, 9, 4, testsupport::RampTable(4, 1), true)).Trailer();
    out.push_back({"only a local table, interlaced", g.Bytes()});
  }
  {
    GifBuilder g;
    g.Header(20, 20, testsupport::RampTable(16));
    g.Gce(GcePacked(2, true), 5, 3).Image(Image(7, 5, 16));
    g.Image(Image(7, 9, 16, {}, true));
    g.Gce(GcePacked(1, false), 5, 0, 5).Image(Image(4, 4, 16));  // a block of 5 bytes
    g.Trailer();
    out.push_back({"control extensions: transparent, none, an odd size", g.Bytes()});
  }
  for (const char* signature : {"gif89a", "Gif87A"}) {
    GifBuilder g;
    g.Signature(signature).Screen(20, 20, testsupport::RampTable(8)).Image(Image(5, 5, 8));
    g.Trailer();
    out.push_back({std::string("signature ") + signature, g.Bytes()});
  }
  {
    GifBuilder g;
    ImageSpec s = Image(7, 5, 2);
    s.minCodeSize = 8;
    g.Header(20, 20, testsupport::RampTable(2)).Image(s).Trailer();
    out.push_back({"code size 8 over two colours", g.Bytes()});
  }
  {
    GifBuilder g;
    ImageSpec s = Image(7, 5, 4);
    s.rawData = std::vector<uint8_t>{0x84, 0x8F, 0xA9, 0xCB, 0xED, 0xFF, 0xFF, 0xFF, 0xFF};
    g.Header(20, 20, testsupport::RampTable(4)).Image(Image(3, 3, 4)).Image(s).Trailer();
    out.push_back({"data that breaks part way", g.Bytes()});
  }
  {
    // The last frame cut off: at its code size, inside a block, at the end of
    // a block, just before its terminator; after its terminator with no
    // trailer; and cut with a byte 0x3B after the cut.
    GifBuilder g;
    g.Header(20, 20, testsupport::RampTable(16));
    g.Image(Image(7, 5, 16));
    g.Image(Image(8, 6, 16, testsupport::RampTable(16, 2)));
    g.Trailer();
    const size_t data = g.ImageStarts()[1] + 10 + 48 + 1;  // past the local table and code size
    const size_t end = g.ImageEnds()[1];
    for (size_t cut : {data, data + 4, data + 7, data + 14, end - 1, end}) {
      out.push_back({"cut at " + std::to_string(cut), g.Truncated(cut)});
    }
    std::vector<uint8_t> trailerAfterCut = g.Truncated(data + 10);
    trailerAfterCut.push_back(0x3B);
    out.push_back({"cut, then 0x3B", trailerAfterCut});
  }
  return out;
}

struct Built {
  int32_t rows = 0;
  std::vector<uint8_t> strip;
};

// Decodes frame i into a 30 x 30 strip at (3, 4), as BuildFrame does.
Built Build(const ParsedGif& parsed, int32_t i,
            const std::function<int32_t(const gdi::DibView&, const GifFrame&)>& decode) {
  GifFrame placed = parsed.Frames(i);
  placed.Offset = 3;
  placed.StripY = 4;
  Strip strip(30, 30);
  Built b;
  b.rows = decode(strip.view(), placed);
  b.strip = strip.All();
  return b;
}

TEST(FramePieces, LeaveWhatTheStandAloneFrameLeaves) {
  bool somePartly = false;  // the cut cases do leave frames of which only some rows decode
  for (const StreamCase& c : Streams()) {
    SCOPED_TRACE(c.name);
    const vb::ByteArray buffer = vb::ByteArray::FromBytes(1, c.bytes.data(), c.bytes.size());
    ParsedGif parsed;
    const int32_t n = ParseGifStream(buffer, parsed);
    ASSERT_GE(n, 1);
    vb::ByteArray frameGif = vb::ByteArray::OneDim(1, kFramePiecesHeadBytes);
    WriteFramePiecesHeader(buffer, frameGif);
    for (int32_t i = 1; i <= n; ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      const GifFrame& frame = parsed.Frames(i);
      const FrameSpan& span = parsed.FrameSpans(i);
      const std::vector<uint8_t> whole = RepackageFrame(buffer, frame, span);
      const vb::ByteArray wholeArray = vb::ByteArray::FromBytes(1, whole.data(), whole.size());
      const Built want = Build(parsed, i, [&](const gdi::DibView& strip, const GifFrame& placed) {
        return DecodeFrameIntoStrip(wholeArray, static_cast<int32_t>(whole.size()), strip, placed);
      });
      const FramePieces pieces = WriteFramePieces(buffer, frame, span, frameGif);
      const Built got = Build(parsed, i, [&](const gdi::DibView& strip, const GifFrame& placed) {
        return DecodeFrameIntoStrip(pieces.pieces, pieces.colourCount, pieces.data, strip, placed);
      });
      EXPECT_EQ(got.rows, want.rows);
      EXPECT_EQ(got.strip, want.strip);
      if (want.rows > 0 && want.rows < frame.Height) somePartly = true;
    }
  }
  EXPECT_TRUE(somePartly);
}

TEST(FramePieces, BytesOutsideTheStreamAreTheSubscriptErrorAndAShortSpanDecodesNothing) {
  GifBuilder g;
  g.Header(20, 20, testsupport::RampTable(4)).Gce(GcePacked(1, false), 5).Image(Image(4, 4, 4));
  g.Trailer();
  const std::vector<uint8_t> bytes = g.Bytes();
  const vb::ByteArray buffer = vb::ByteArray::FromBytes(1, bytes.data(), bytes.size());
  ParsedGif parsed;
  ASSERT_EQ(ParseGifStream(buffer, parsed), 1);
  vb::ByteArray frameGif = vb::ByteArray::OneDim(1, kFramePiecesHeadBytes);
  WriteFramePiecesHeader(buffer, frameGif);
  const GifFrame& frame = parsed.Frames(1);
  const FrameSpan span = parsed.FrameSpans(1);

  FrameSpan past = span;
  past.Length = static_cast<int32_t>(bytes.size()) - past.Start + 2;
  EXPECT_THROW(WriteFramePieces(buffer, frame, past, frameGif), vb::RuntimeError);
  GifFrame gceOff = frame;
  gceOff.Offset = static_cast<int32_t>(bytes.size()) - 3;
  EXPECT_THROW(WriteFramePieces(buffer, gceOff, span, frameGif), vb::RuntimeError);
  vb::ByteArray small = vb::ByteArray::OneDim(1, 18);
  EXPECT_THROW(WriteFramePiecesHeader(buffer, small), vb::RuntimeError);

  // Up to the code size is what a frame needs to be read at all.
  for (int32_t length : {9, 10}) {
    SCOPED_TRACE(length);
    const FramePieces none =
        WriteFramePieces(buffer, frame, FrameSpan{span.Start, length}, frameGif);
    GifFrame placed = frame;
    placed.Offset = placed.StripY = 0;
    Strip strip(10, 10);
    const std::vector<uint8_t> before = strip.All();
    EXPECT_EQ(DecodeFrameIntoStrip(none.pieces, none.colourCount, none.data, strip.view(), placed),
              0);
    EXPECT_EQ(strip.All(), before);
  }
}

}  // namespace
}  // namespace anigif
