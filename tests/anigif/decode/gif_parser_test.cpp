// The block walk over real generated streams: signatures, the logical size,
// graphic control extensions, the loop extension, stray bytes, truncation,
// colour tables and the frame spans.
#include "anigif/decode/gif_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gif_builder.h"

namespace anigif {
namespace {

using testsupport::GcePacked;
using testsupport::GifBuilder;
using testsupport::GrayTable;
using testsupport::ImageSpec;
using testsupport::RampTable;

// Builds small GIF streams with GifBuilder, or writes out raw bytes, and checks what
// GifStreamReader and ParseGifStream make of them. Buffer puts the bytes into an array whose first
// index is 1, and Parse runs the walk over it and hands back the frame count together with the
// ParsedGif. The builder reports where blocks start and end as offsets from 0, while parsed
// positions count from 1, so the expectations add 1 to a builder's start. Most streams differ from
// a plain two-colour one in a single detail, which is the detail under test.
vb::ByteArray Buffer(const std::vector<uint8_t>& bytes) {
  return vb::ByteArray::FromBytes(1, bytes.data(), bytes.size());
}

// n is the parser's return value. gif is worth reading even when n is 0, because what was read
// before the refusal stays in it.
struct Parsed {
  int32_t n = 0;
  ParsedGif gif;
};

// The buffer lives for this call alone; the tests read p.gif after it is gone.
Parsed Parse(const std::vector<uint8_t>& bytes) {
  Parsed p;
  const vb::ByteArray buffer = Buffer(bytes);
  p.n = ParseGifStream(buffer, p.gif);
  return p;
}

// A 1-byte-per-pixel image of w x h at (x, y).
ImageSpec Image(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
  ImageSpec s;
  s.left = x;
  s.top = y;
  s.width = w;
  s.height = h;
  // Index 1 needs a table of at least two colours, which TwoColourHeader supplies. The size_t
  // keeps w * h out of int, which 65535 x 65535 would overflow.
  s.pixels.assign(size_t{w} * h, 1);
  return s;
}

// The screen size need not hold the images a test adds, since the logical size is taken from the
// frames.
GifBuilder TwoColourHeader(uint16_t w = 8, uint16_t h = 8) {
  GifBuilder g;
  g.Header(w, h, GrayTable(2));
  return g;
}

// ---- Readers ----

TEST(GifStreamReader, ByteAndWordAtOneBasedPositions) {
  // Words are stored low byte first: 0x34, 0x12 at positions 2 and 3 read as 0x1234.
  const vb::ByteArray b = Buffer({0x10, 0x34, 0x12, 0xFF, 0xFF});
  GifStreamReader r(b);
  EXPECT_EQ(r.LastIndex(), 5);
  EXPECT_EQ(r.ReadGifByte(), 0x10);
  EXPECT_EQ(r.ReadPos, 2);
  EXPECT_EQ(r.ReadGifWord(), 0x1234);
  EXPECT_EQ(r.ReadPos, 4);
  // Returned signed; callers take it as unsigned.
  EXPECT_EQ(r.ReadGifWord(), -1);
  EXPECT_EQ(static_cast<uint16_t>(-1), 65535);
  // One past LastIndex is the resting position once everything has been read.
  EXPECT_EQ(r.ReadPos, 6);
}

TEST(GifStreamReader, RunningOutRaisesTheEndOfFileError) {
  const vb::ByteArray b = Buffer({1, 2, 3});
  GifStreamReader r(b);
  // Position 3 is the last byte, and a word would need position 4 as well.
  r.ReadPos = 3;
  try {
    r.ReadGifWord();  // one byte left
    FAIL() << "no error";
  } catch (const vb::RuntimeError& e) {
    EXPECT_EQ(e.Number, 53);
    EXPECT_EQ(e.Source, "ReadGifFile");
    EXPECT_EQ(e.Description, "End of File");
  }
  // A refused word consumes nothing, so the byte that is left can still be read, and a refused
  // byte read leaves the position alone too.
  EXPECT_EQ(r.ReadPos, 3);
  EXPECT_EQ(r.ReadGifByte(), 3);
  EXPECT_THROW(r.ReadGifByte(), vb::RuntimeError);
  EXPECT_EQ(r.ReadPos, 4);
}

// Unlike the byte and word reads, a block that does not fit raises no error. From position 3 three
// bytes would reach 5 in a stream of 4, so not even the 'c' and 'd' that exist are copied, yet
// ScratchBytes still has the length asked for.
TEST(GifStreamReader, ReadGifBytesPastTheEndLeavesZerosAndDoesNotMove) {
  const vb::ByteArray b = Buffer({'a', 'b', 'c', 'd'});
  GifStreamReader r(b);
  r.ReadPos = 2;
  r.ReadGifBytes(3);
  EXPECT_EQ(r.ScratchBytes, (std::vector<uint8_t>{'b', 'c', 'd'}));
  EXPECT_EQ(r.ReadPos, 5);
  r.ReadPos = 3;
  r.ReadGifBytes(3);
  EXPECT_EQ(r.ScratchBytes, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(r.ReadPos, 3);
}

TEST(GifStreamReader, SkipSubBlocksStepsOverTheTerminatorOrStopsPastTheEnd) {
  // Size bytes stand at 1 and 4 and the terminator at 6, so the walk passes 3 + 2 + 1 bytes and
  // stops at 7.
  const vb::ByteArray b = Buffer({2, 9, 9, 1, 9, 0, 0x3B});
  GifStreamReader r(b);
  r.SkipSubBlocks();
  EXPECT_EQ(r.ReadPos, 7);  // on the trailer

  // The size byte 200 at position 4 promises far more than the one byte behind it. The walk must
  // end there without an error, and just how far past the end it stops is left open.
  const vb::ByteArray cut = Buffer({2, 9, 9, 200, 1});
  GifStreamReader c(cut);
  EXPECT_NO_THROW(c.SkipSubBlocks());
  EXPECT_GT(c.ReadPos, c.LastIndex());
}

TEST(GifStreamReader, ReadColorTableFillsTheSlotAndItsCount) {
  const vb::ByteArray b = Buffer({1, 2, 3, 0xFF, 0x80, 0x00, 7});
  GifStreamReader r(b);
  ColorTableSet t;
  // The last argument is the size in bits: 1 means 2 colours, so 6 bytes are read and the position
  // moves from 1 to 7. Each colour is packed with its first byte highest, 1, 2, 3 becoming
  // 0x010203, and entry 256 of a slot holds its colour count.
  r.ReadColorTable(t, 2, 1);
  ASSERT_EQ(t.SlotCount(), 3);
  EXPECT_EQ(t.Entry(0, 2), 0x010203);
  EXPECT_EQ(t.Entry(1, 2), 0xFF8000);
  EXPECT_EQ(t.Entry(2, 2), 0);
  EXPECT_EQ(t.Entry(256, 2), 2);
  EXPECT_EQ(t.Entry(0, 0), 0);  // slots grown on the way stay zero
  EXPECT_EQ(r.ReadPos, 7);

  // Four colours need 12 bytes; the slot is grown but the read refused.
  GifStreamReader s(b);
  ColorTableSet u;
  EXPECT_THROW(s.ReadColorTable(u, 0, 2), vb::RuntimeError);
  EXPECT_EQ(u.SlotCount(), 1);
  // The count stays 0 after the refusal, so the grown slot reads as an empty table.
  EXPECT_EQ(u.Entry(256, 0), 0);
}

// ---- Signature and header ----

TEST(ParseGifStream, SignatureIgnoresTheCaseOfLetters) {
  // Letters may have either case, but the digits must be 87 or 89.
  struct Case {
    const char* signature;
    bool accepted;
  } cases[] = {
      {"GIF89a", true},  {"GIF89A", true}, {"Gif87a", true},  {"gif87a", true},
      {"GIF88a", false}, {"GIF8", false},  {"GIG89a", false}, {"JFIF89", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signature);
    GifBuilder g;
    g.Signature(c.signature).Screen(4, 4, GrayTable(2)).Image(Image(0, 0, 4, 4)).Trailer();
    EXPECT_EQ(Parse(g.Bytes()).n, c.accepted ? 1 : 0);
  }
}

TEST(ParseGifStream, ShortStreamsAreRefusedWithoutAnError) {
  EXPECT_EQ(Parse({'G', 'I', 'F', '8', '9'}).n, 0);
  EXPECT_EQ(Parse({}).n, 0);
  ParsedGif out;
  EXPECT_EQ(ParseGifStream(vb::ByteArray{}, out), 0);  // no storage at all
  // Cut inside the logical screen descriptor, and right after it.
  const auto full = TwoColourHeader().Image(Image(0, 0, 2, 2)).Trailer().Bytes();
  // The signature takes 6 bytes, the screen descriptor 7 and the two-colour table 6. So 6 ends
  // after the signature, 10 and 12 lie inside the descriptor, 13 lies before the table, and 19 has
  // the table but no image.
  for (size_t cut : {6, 10, 12, 13, 19}) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(Parse(std::vector<uint8_t>(full.begin(), full.begin() + cut)).n, 0);
  }
}

TEST(ParseGifStream, LogicalSizeComesFromTheFramesNotTheHeader) {
  GifBuilder g;
  g.Header(100, 100, GrayTable(2)).Image(Image(10, 10, 50, 40)).Trailer();
  const Parsed p = Parse(g.Bytes());
  ASSERT_EQ(p.n, 1);
  // 10 + 50 across and 10 + 40 down; the 100 x 100 of the header plays no part.
  EXPECT_EQ(p.gif.Width, 60);
  EXPECT_EQ(p.gif.Height, 50);

  GifBuilder h;
  h.Header(1, 1, GrayTable(2)).Image(Image(0, 30, 5, 5)).Image(Image(20, 0, 7, 2)).Trailer();
  const Parsed q = Parse(h.Bytes());
  ASSERT_EQ(q.n, 2);
  // The two maxima may come from different images: the width is 20 + 7 from the second, the height
  // 30 + 5 from the first.
  EXPECT_EQ(q.gif.Width, 27);
  EXPECT_EQ(q.gif.Height, 35);
}

TEST(ParseGifStream, ImageWithoutControlExtensionHasBlankFields) {
  GifBuilder g = TwoColourHeader();
  g.Image(Image(1, 2, 3, 4)).Trailer();
  const Parsed p = Parse(g.Bytes());
  ASSERT_EQ(p.n, 1);
  const GifFrame& f = p.gif.Frames(1);
  EXPECT_EQ(f.Left, 1);
  EXPECT_EQ(f.Top, 2);
  EXPECT_EQ(f.Width, 3);
  EXPECT_EQ(f.Height, 4);
  EXPECT_EQ(f.Delay, 0);
  EXPECT_EQ(f.Transparent, 0);
  EXPECT_EQ(f.TransIndex, 0);
  EXPECT_EQ(f.Disposal, 0);
  EXPECT_EQ(f.ColorTableSlot, 0);
  const int32_t start = static_cast<int32_t>(g.ImageStarts()[0]) + 1;
  // With no control extension before it, the frame's Offset is the position of the image
  // separator, the same as its span's Start.
  EXPECT_EQ(f.Offset, start);
  EXPECT_EQ(p.gif.FrameSpans(1).Start, start);
}

TEST(ParseGifStream, ControlExtensionFields) {
  GifBuilder g = TwoColourHeader();
  g.Gce(GcePacked(2, true, true), 37, 200).Image(Image(0, 0, 2, 2));
  g.Gce(GcePacked(1, false), 65535, 99).Image(Image(0, 0, 2, 2)).Trailer();
  const Parsed p = Parse(g.Bytes());
  ASSERT_EQ(p.n, 2);
  const GifFrame& a = p.gif.Frames(1);
  // The stream counts hundredths of a second and the frame stores milliseconds, so 37 becomes 370.
  EXPECT_EQ(a.Delay, 370);
  EXPECT_EQ(a.Disposal, 2);
  EXPECT_EQ(a.Transparent, 1);
  EXPECT_EQ(a.TransIndex, 200);
  // Offset points at the control extension here, not at the image, so it differs from the span's
  // Start.
  EXPECT_EQ(a.Offset, static_cast<int32_t>(g.GceStarts()[0]) + 1);
  const GifFrame& b = p.gif.Frames(2);
  EXPECT_EQ(b.Delay, 655350);  // the word is unsigned
  EXPECT_EQ(b.Disposal, 1);
  EXPECT_EQ(b.Transparent, 0);
  EXPECT_EQ(b.TransIndex, 0);  // the index byte is stepped over without the flag
  EXPECT_EQ(b.Offset, static_cast<int32_t>(g.GceStarts()[1]) + 1);
}

TEST(ParseGifStream, DisposalRules) {
  // Field value -> stored disposal on the first image and on a later one.
  struct Case {
    // Value 3, restore to previous, is stored as 0 on the first image, which has no earlier
    // picture to go back to, and is kept on later ones. The undefined values 4 to 7 become 0 on
    // any image.
    int field, first, later;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 0, 3},
               {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    GifBuilder g = TwoColourHeader();
    g.Gce(GcePacked(c.field, false), 1).Image(Image(0, 0, 1, 1));
    g.Gce(GcePacked(c.field, false), 1).Image(Image(0, 0, 1, 1)).Trailer();
    const Parsed p = Parse(g.Bytes());
    ASSERT_EQ(p.n, 2);
    EXPECT_EQ(p.gif.Frames(1).Disposal, c.first);
    EXPECT_EQ(p.gif.Frames(2).Disposal, c.later);
  }
}

// Nothing of the first extension may linger: its index 7 goes back to 0 although the second has no
// transparency flag, and Offset moves to the second extension.
TEST(ParseGifStream, ASecondControlExtensionReplacesTheFirst) {
  GifBuilder g = TwoColourHeader();
  g.Gce(GcePacked(2, true), 50, 7).Gce(GcePacked(1, false), 3).Image(Image(0, 0, 1, 1)).Trailer();
  const Parsed p = Parse(g.Bytes());
  ASSERT_EQ(p.n, 1);
  const GifFrame& f = p.gif.Frames(1);
  EXPECT_EQ(f.Delay, 30);
  EXPECT_EQ(f.Disposal, 1);
  EXPECT_EQ(f.Transparent, 0);
  EXPECT_EQ(f.TransIndex, 0);
  EXPECT_EQ(f.Offset, static_cast<int32_t>(g.GceStarts()[1]) + 1);
}

// A control extension stays pending until the next image takes it. That holds across plain text
// too, although the GIF89a standard lets a control extension apply to a plain text block. Offset
// keeps pointing at the extension, with the other blocks lying between it and the image.
TEST(ParseGifStream, OtherExtensionsBetweenControlAndImageDoNotDetachIt) {
  GifBuilder g = TwoColourHeader();
  g.Gce(GcePacked(1, true), 12, 1).Comment("between").PlainText("text");
  g.Extension(0x42, {{1, 2, 3}, {4}}).Application("XMP DataXMP", {{'x'}});
  g.Image(Image(0, 0, 1, 1)).Trailer();
  const Parsed p = Parse(g.Bytes());
  ASSERT_EQ(p.n, 1);
  EXPECT_EQ(p.gif.Frames(1).Delay, 120);
  EXPECT_EQ(p.gif.Frames(1).TransIndex, 1);
  EXPECT_EQ(p.gif.Frames(1).Offset, static_cast<int32_t>(g.GceStarts()[0]) + 1);
}

TEST(ParseGifStream, ControlExtensionBeforeTheTrailerAddsNoFrame) {
  GifBuilder g = TwoColourHeader();
  // A frame is entered by its image, so a control extension still pending at the trailer is
  // dropped.
  g.Image(Image(0, 0, 1, 1)).Gce(GcePacked(1, false), 10).Trailer();
  EXPECT_EQ(Parse(g.Bytes()).n, 1);
}

TEST(ParseGifStream, LoopExtension) {
  struct Case {
    std::string name;
    uint16_t count;
    // The size of the first data sub-block; a count is taken from a block of 3 bytes, and the row
    // with 5 leaves Loops at 0.
    uint8_t subBlock;
    // Counts above 32767, such as 40000, must come out positive, so the word is taken as unsigned.
    // A name other than NETSCAPE2.0, or one a character short, leaves 0.
    int32_t loops;
  } cases[] = {
      {"NETSCAPE2.0", 7, 3, 7},         {"netscape2.0", 9, 3, 9}, {"NETSCAPE2.0", 40000, 3, 40000},
      {"NETSCAPE2.0", 65535, 3, 65535}, {"ANIMEXTS1.0", 7, 3, 0}, {"NETSCAPE2.0", 7, 5, 0},
      {"NETSCAPE2.", 7, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.subBlock));
    GifBuilder g = TwoColourHeader();
    g.Loop(c.count, c.subBlock, c.name).Image(Image(0, 0, 1, 1)).Trailer();
    const Parsed p = Parse(g.Bytes());
    EXPECT_EQ(p.n, 1);  // the walk goes on after the extension
    EXPECT_EQ(p.gif.Loops, c.loops);
  }
}

TEST(ParseGifStream, LoopExtensionOfAnotherShapeIsSkippedFromItsFirstSubBlock) {
  // A first sub-block that is not 3 bytes long carries no loop count; the
  // walk steps over the extension from that sub-block's size byte. Filler
  // bytes that would read as a trailer or an extension show a walk that
  // started one byte late.
  const std::vector<std::vector<uint8_t>> firstBlocks = {
      {1, 7, 0, 0x3B, 0x3B},
      {1, 7, 0, 0x21, 0x3B, 0xAA},
      {1, 7},
  };
  // Taking the first block as an example: a walk one byte late would read 1 as a size, step over
  // the 7, take the 0 for the terminator and the 0x3B for the trailer, and find no image.
  for (const auto& block : firstBlocks) {
    SCOPED_TRACE(block.size());
    GifBuilder g = TwoColourHeader();
    g.Application("NETSCAPE2.0", {block, {0x3B}});
    g.Image(Image(0, 0, 2, 1)).Trailer();
    const Parsed p = Parse(g.Bytes());
    ASSERT_EQ(p.n, 1);
    EXPECT_EQ(p.gif.Loops, 0);
    // The width of 2 shows that the frame is the real image and not one misread from the filler.
    EXPECT_EQ(p.gif.Frames(1).Width, 2);
  }
}

TEST(ParseGifStream, StrayZeroBytesBetweenBlocksAreSkipped) {
  GifBuilder g = TwoColourHeader();
  // Zeros also stand between the control extension and its image, and must not cost the image its
  // delay of 50.
  g.Zeros(3).Loop(4).Zeros(1).Gce(GcePacked(1, false), 5).Zeros(2).Image(Image(0, 0, 1, 1));
  g.Zeros(5).Image(Image(0, 0, 2, 1)).Zeros(1).Trailer();
  const Parsed p = Parse(g.Bytes());
  ASSERT_EQ(p.n, 2);
  EXPECT_EQ(p.gif.Loops, 4);
  EXPECT_EQ(p.gif.Frames(1).Delay, 50);
  EXPECT_EQ(p.gif.Frames(2).Width, 2);
}

TEST(ParseGifStream, AnUnknownIntroducerEndsTheWalkLikeATrailer) {
  GifBuilder g = TwoColourHeader();
  // 0x99 is no image separator, extension introducer, trailer or stray zero, so the complete image
  // behind it is not reached.
  g.Image(Image(0, 0, 1, 1)).Byte(0x99).Image(Image(0, 0, 1, 1)).Trailer();
  EXPECT_EQ(Parse(g.Bytes()).n, 1);
}

TEST(ParseGifStream, TruncationInsideTheThirdImageKeepsTheFirstTwo) {
  GifBuilder g = TwoColourHeader(16, 16);
  for (int i = 0; i < 3; ++i) g.Gce(GcePacked(1, false), 10).Image(Image(0, 0, 16, 16));
  g.Trailer();
  // 1 + 9 + 1 bytes; the images use the global table, so no local table comes between the
  // descriptor and the code size.
  const size_t dataStart = g.ImageStarts()[2] + 11;  // separator, descriptor, code size
  // Every cut from the third image's control extension up to its terminator.
  for (size_t cut = g.GceStarts()[2]; cut < g.ImageEnds()[2]; ++cut) {
    // As a number of bytes kept, cut is also the 1-based position of the last byte left, which is
    // why span ends are compared with it directly.
    SCOPED_TRACE(cut);
    const Parsed p = Parse(g.Truncated(cut));
    // The image enters once its code size byte is there; its span then ends
    // at the last byte of the stream.
    EXPECT_EQ(p.n, cut >= dataStart ? 3 : 2);
    for (int32_t i = 1; i <= p.n; ++i) {
      const FrameSpan& s = p.gif.FrameSpans(i);
      // A frame is entered with at least its separator, descriptor and code size, which is again
      // 11 bytes.
      EXPECT_GE(s.Length, 11);
      EXPECT_LE(int64_t{s.Start} + s.Length - 1, static_cast<int64_t>(cut));
    }
    if (p.n == 3) {
      EXPECT_EQ(p.gif.FrameSpans(3).Start + p.gif.FrameSpans(3).Length - 1,
                static_cast<int32_t>(cut));
    }
  }
}

TEST(ParseGifStream, AnImageWithoutItsTerminatorKeepsASpanInsideTheStream) {
  GifBuilder g = TwoColourHeader();
  ImageSpec s = Image(0, 0, 4, 4);
  s.omitTerminator = true;
  g.Image(s);  // the stream ends with the last data sub-block
  const auto bytes = g.Bytes();
  const Parsed p = Parse(bytes);
  ASSERT_EQ(p.n, 1);
  // Start + Length - 1 is the span's last position, and the stream's size is its last valid one.
  EXPECT_EQ(p.gif.FrameSpans(1).Start + p.gif.FrameSpans(1).Length - 1,
            static_cast<int32_t>(bytes.size()));
}

TEST(ParseGifStream, LocalTablesTakeSlotsOneTwoThree) {
  GifBuilder g;
  // Slot 0 stays reserved for the global table and empty, so local tables start at slot 1 even
  // here.
  g.Header(4, 4);  // no global table
  for (int i = 0; i < 3; ++i) {
    ImageSpec s = Image(0, 0, 2, 2);
    // Tables of 2, 4 and 8 colours with different ramps, so a table put in the wrong slot shows up
    // in both its count and its colours.
    s.localTable = RampTable(2 << i, static_cast<uint8_t>(10 * i));
    g.Image(s);
  }
  g.Trailer();
  const Parsed p = Parse(g.Bytes());
  ASSERT_EQ(p.n, 3);
  const ColorTableSet& t = p.gif.ColorTables;
  EXPECT_EQ(t.Slot, 3);
  ASSERT_EQ(t.SlotCount(), 4);
  // The loop runs to 256 inclusive so that the slot's count is checked as well as its colours.
  for (int e = 0; e <= 256; ++e) EXPECT_EQ(t.Entry(e, 0), 0) << e;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.gif.Frames(i + 1).ColorTableSlot, i + 1);
    const auto colours = RampTable(2 << i, static_cast<uint8_t>(10 * i));
    EXPECT_EQ(t.Entry(256, i + 1), 2 << i);
    for (int e = 0; e < (2 << i); ++e) EXPECT_EQ(t.Entry(e, i + 1), ColorValue(colours[e]));
    EXPECT_EQ(t.Entry(2 << i, i + 1), 0);  // past the table's count
  }
}

TEST(ParseGifStream, GlobalTableOfEverySize) {
  for (int bits = 1; bits <= 8; ++bits) {
    SCOPED_TRACE(bits);
    const auto colours = RampTable(1 << bits, 5);
    GifBuilder g;
    g.Header(2, 2, colours).Image(Image(0, 0, 1, 1)).Trailer();
    const Parsed p = Parse(g.Bytes());
    ASSERT_EQ(p.n, 1);
    ASSERT_EQ(p.gif.ColorTables.SlotCount(), 1);
    EXPECT_EQ(p.gif.ColorTables.Slot, 0);
    EXPECT_EQ(p.gif.ColorTables.Entry(256, 0), 1 << bits);
    // The last colour matters most at 8 bits, where entry 255 stands right beside the count in
    // entry 256.
    EXPECT_EQ(p.gif.ColorTables.Entry((1 << bits) - 1, 0), ColorValue(colours.back()));
  }
}

TEST(ParseGifStream, AnImageWithoutAnyTableEndsTheStreamBeforeIt) {
  // No global table: two images with tables of their own, one with none, then
  // one with a table again, larger than all, and a loop extension.
  ImageSpec first = Image(0, 0, 3, 2);
  first.localTable = GrayTable(2);
  ImageSpec second = Image(1, 1, 3, 2);
  second.localTable = RampTable(4);
  ImageSpec after = Image(0, 0, 9, 9);
  after.localTable = GrayTable(2);
  GifBuilder g;
  // The 7 x 7 image has no table of its own and there is no global one. The walk stops there, so
  // neither the 9 x 9 image nor the second loop extension may leave a trace.
  g.Header(4, 4).Loop(3).Image(first).Image(second).Image(Image(0, 0, 7, 7));
  g.Image(after).Loop(5).Trailer();
  const Parsed p = Parse(g.Bytes());
  ASSERT_EQ(p.n, 2);
  EXPECT_EQ(p.gif.Frames.Count(), 2);
  EXPECT_EQ(p.gif.Frames(2).Left, 1);
  // The second image reaches 1 + 3 across and 1 + 2 down; the 7 x 7 image must not have widened
  // the size before it was refused.
  EXPECT_EQ(p.gif.Width, 4);
  EXPECT_EQ(p.gif.Height, 3);
  EXPECT_EQ(p.gif.Loops, 3);
  EXPECT_EQ(p.gif.ColorTables.SlotCount(), 3);  // slot 0 (empty) and the two local tables
  // The second span ends right before the refused image's separator.
  EXPECT_EQ(p.gif.FrameSpans(2).Start + p.gif.FrameSpans(2).Length,
            static_cast<int32_t>(g.ImageStarts()[2] + 1));
  // The span table has room beyond the frames entered, and the refused image must leave its place
  // there untouched.
  EXPECT_EQ(p.gif.FrameSpans(3).Start, 0);
  EXPECT_EQ(p.gif.FrameSpans(3).Length, 0);

  // A first image without any table leaves nothing: the stream is refused,
  // with what was read before it.
  GifBuilder none;
  // The image after the refused one has a table of its own, but the walk does not go on to look
  // for it.
  none.Header(4, 4).Loop(3).Image(Image(0, 0, 3, 2)).Image(first).Trailer();
  const Parsed refused = Parse(none.Bytes());
  EXPECT_EQ(refused.n, 0);
  EXPECT_EQ(refused.gif.Frames.Count(), 0);
  EXPECT_EQ(refused.gif.Width, 0);
  EXPECT_EQ(refused.gif.Loops, 3);
}

TEST(ParseGifStream, AFrameLimitGivesWhatAStreamEndingThereGives) {
  GifBuilder g = TwoColourHeader();
  ImageSpec local = Image(0, 0, 2, 2);
  local.localTable = RampTable(4);
  // Loop(6) stands before the third image. A limit of 1 therefore gives 4 loops, while a limit of
  // 2 must already give 6, because the walk goes on up to the next image.
  g.Loop(4).Image(Image(0, 0, 3, 3)).Image(local).Comment("between").Loop(6);
  g.Image(Image(5, 5, 9, 9)).Image(local).Trailer();
  const vb::ByteArray buffer = Buffer(g.Bytes());
  for (int32_t limit = 1; limit <= 4; ++limit) {
    SCOPED_TRACE(limit);
    ParsedGif limited;
    ASSERT_EQ(ParseGifStream(buffer, limited, limit), limit);
    // The stream cut at the first byte of the image after the last one asked
    // for: the walk reads up to the same place, and no further.
    ParsedGif cut;
    // Past the fourth image there is no further one to cut at, so the whole stream is used.
    const size_t end = limit < 4 ? g.ImageStarts()[static_cast<size_t>(limit)] : g.Size();
    const vb::ByteArray cutBuffer = Buffer(g.Truncated(end));
    ASSERT_EQ(ParseGifStream(cutBuffer, cut), limit);
    EXPECT_EQ(limited.Frames.storage(), cut.Frames.storage());
    // Comparing all entries also compares the number of slots, so a local table read beyond the
    // limit would show.
    EXPECT_EQ(limited.ColorTables.Entries, cut.ColorTables.Entries);
    EXPECT_EQ(limited.Width, cut.Width);
    EXPECT_EQ(limited.Height, cut.Height);
    EXPECT_EQ(limited.Loops, cut.Loops);
  }
}

TEST(ParseGifStream, ATruncatedGlobalTableYieldsNothing) {
  GifBuilder g;
  g.Header(4, 4, RampTable(256)).Image(Image(0, 0, 1, 1)).Trailer();
  // The table needs 256 * 3 = 768 bytes after the 13 of signature and descriptor, and 700 are
  // there. The outcome is a count of 0, not an error.
  EXPECT_EQ(Parse(g.Truncated(13 + 700)).n, 0);
}

TEST(ParseGifStream, SpansCoverSeparatorThroughTerminatorAndGrowByFive) {
  GifBuilder g = TwoColourHeader();
  for (int i = 0; i < 11; ++i) {
    ImageSpec s = Image(0, 0, static_cast<uint16_t>(i + 1), 3);
    // Images 0, 3, 6 and 9 carry a table of 12 bytes, which the span's length has to include.
    if (i % 3 == 0) s.localTable = RampTable(4);
    g.Control(1, 2).Image(s);
  }
  g.Trailer();
  const Parsed p = Parse(g.Bytes());
  ASSERT_EQ(p.n, 11);
  EXPECT_EQ(p.gif.Frames.Count(), 11);
  EXPECT_EQ(p.gif.FrameSpans.Count(), 15);  // 10, grown by 5 when the tenth entered
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    // The control extension before each image lies outside the span, which starts at the
    // separator.
    EXPECT_EQ(p.gif.FrameSpans(i + 1).Start, static_cast<int32_t>(g.ImageStarts()[i]) + 1);
    EXPECT_EQ(p.gif.FrameSpans(i + 1).Length,
              static_cast<int32_t>(g.ImageEnds()[i] - g.ImageStarts()[i]));
  }
}

TEST(ParseGifStream, StopsAfterTheLastCountableImage) {
  GifBuilder g = TwoColourHeader();
  // Five more than the limit; the surplus is ignored and the frames up to the limit are kept,
  // where refusing the stream would give 0.
  const int images = kMaxFrames + 5;
  for (int i = 0; i < images; ++i) g.SolidImage(0, 0, 1, 1, static_cast<uint8_t>(i & 1));
  g.Trailer();
  const Parsed p = Parse(g.Bytes());
  EXPECT_EQ(p.n, kMaxFrames);
  EXPECT_EQ(p.gif.Frames.Count(), kMaxFrames);
  EXPECT_GE(p.gif.FrameSpans.Count(), kMaxFrames);
  // The last frame allowed must still get its own span, so the table has to have grown far enough.
  EXPECT_EQ(p.gif.FrameSpans(kMaxFrames).Start,
            static_cast<int32_t>(g.ImageStarts()[kMaxFrames - 1]) + 1);
}

}  // namespace
}  // namespace anigif
