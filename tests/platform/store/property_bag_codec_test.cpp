// Serialised stores: every type survives a round trip, the byte layout holds
// where the control relies on it, and malformed input of every kind ends in a
// StoreFormatError with a message that says what is wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/store/property_bag.h"
#include "tests/support/gif_builder.h"

namespace {

using store::Color;
using store::Empty;
using store::PropertyBag;
using store::StoreFormatError;
using store::Variant;
using store::VarType;

PropertyBag Parse(const std::vector<uint8_t>& bytes) {
  return PropertyBag::Parse(bytes.data(), bytes.size());
}

// A w x h GIF of a four-colour diagonal pattern.
std::vector<uint8_t> SmallGif(uint16_t w, uint16_t h) {
  testsupport::ImageSpec image;
  image.width = w;
  image.height = h;
  for (int y = 0; y < h; ++y) {
    // Pixels go in row by row as indices into the four-entry table, and the modulo keeps them at 0
    // to 3. For w = 3 the first two rows are 0 1 2 and 1 2 3.
    for (int x = 0; x < w; ++x) image.pixels.push_back(static_cast<uint8_t>((x + y) % 4));
  }
  return testsupport::GifBuilder()
      .Header(w, h, testsupport::RampTable(4))
      .Image(image)
      .Trailer()
      .Bytes();
}

picture::PicturePtr Picture(uint16_t w, uint16_t h) {
  const std::vector<uint8_t> gif = SmallGif(w, h);
  picture::PicturePtr p = picture::LoadPicture(gif.data(), gif.size());
  // Throws because gtest's fatal assertions need a function returning void; an uncaught exception
  // still fails the calling test.
  if (!p) throw std::runtime_error("test GIF does not load");
  return p;
}

vb::ByteArray TwoDimensional() {
  vb::ByteArray a;
  // The pairs are lower bound and element count: -2 to 0 and 10 to 11, so 3 x 2 = 6 elements. The
  // fill below gives them 0, 7, 14, 21, 28 and 35, so a swapped or shifted element shows.
  a.Redim({{-2, 3}, {10, 2}});
  for (size_t i = 0; i < a.size(); ++i) a.data()[i] = static_cast<uint8_t>(i * 7);
  return a;
}

// A store holding every type, several with their edge values.
PropertyBag EveryType() {
  const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 0, 1, 2, 255};
  PropertyBag bag;
  bag.WriteProperty("Empty", Empty{});
  bag.WriteProperty("True", true);
  bag.WriteProperty("False", false);
  bag.WriteProperty("IntMin", int16_t{-32768});
  bag.WriteProperty("IntMax", int16_t{32767});
  // 2147483648 does not fit a 32-bit int, so the minimum is built by subtraction.
  bag.WriteProperty("LongMin", int32_t{-2147483647 - 1});
  bag.WriteProperty("LongMax", int32_t{2147483647});
  bag.WriteProperty("BkgFill", Color{0x80000006});
  // The 12 counts bytes, not characters: the accented e takes two, and the embedded zero would end
  // the text if its length were found by looking for a terminator.
  bag.WriteProperty("Text", std::string("h\xC3\xA9llo\0world", 12));
  bag.WriteProperty("EmptyText", std::string());
  bag.WriteProperty("GIF", vb::ByteArray::FromBytes(1, gif, sizeof gif));
  bag.WriteProperty("Negative", vb::ByteArray::FromBytes(-5, gif, 3));
  // An array without storage and one with storage but no elements are different values; this pair
  // makes the codec keep them apart.
  bag.WriteProperty("NoStorage", vb::ByteArray{});
  bag.WriteProperty("NoElements", vb::ByteArray::OneDim(1, 0));
  bag.WriteProperty("TwoDims", TwoDimensional());
  bag.WriteProperty("MouseIcon", Picture(3, 2));
  bag.WriteProperty("NoPicture", picture::PicturePtr{});
  bag.WriteProperty("\xE4\xB8\xAD", int32_t{1});  // a key of UTF-8 beyond ASCII
  bag.WriteProperty("", int32_t{2});              // the empty key
  return bag;
}

TEST(StoreRoundTrip, EveryTypeComesBackWithItsTypeValueAndKeySpelling) {
  const PropertyBag bag = EveryType();
  const std::vector<uint8_t> bytes = bag.Contents();
  const PropertyBag back = Parse(bytes);
  EXPECT_TRUE(back == bag);
  EXPECT_EQ(back.Keys(), bag.Keys());
  EXPECT_EQ(back.Contents(), bytes) << "the serialised form is canonical";

  // std::get throws on the wrong alternative, so these reads check the type along with the value.
  // The lower-case key finds IntMin because lookup ignores letter case.
  EXPECT_EQ(std::get<int16_t>(back.ReadProperty("intmin", Empty{})), -32768);
  EXPECT_EQ(std::get<Color>(back.ReadProperty("BkgFill", Empty{})).value, 0x80000006u);
  EXPECT_EQ(std::get<std::string>(back.ReadProperty("Text", Empty{})).size(), 12u);

  const auto gif = std::get<vb::ByteArray>(back.ReadProperty("GIF", Empty{}));
  EXPECT_EQ(gif.LBound(), 1);
  EXPECT_EQ(gif.UBound(), 10);
  EXPECT_EQ(gif(10), 255);
  const auto neg = std::get<vb::ByteArray>(back.ReadProperty("Negative", Empty{}));
  EXPECT_EQ(neg.LBound(), -5);
  EXPECT_EQ(neg.UBound(), -3);
  EXPECT_FALSE(std::get<vb::ByteArray>(back.ReadProperty("NoStorage", Empty{})).HasStorage());
  const auto none = std::get<vb::ByteArray>(back.ReadProperty("NoElements", Empty{}));
  EXPECT_TRUE(none.HasStorage());
  EXPECT_EQ(none.size(), 0u);
  const auto two = std::get<vb::ByteArray>(back.ReadProperty("TwoDims", Empty{}));
  ASSERT_EQ(two.Dimensions(), 2);
  EXPECT_EQ(two.LBound(1), -2);
  EXPECT_EQ(two.UBound(2), 11);
  EXPECT_EQ(two.storage(), TwoDimensional().storage());

  const auto pic = std::get<picture::PicturePtr>(back.ReadProperty("MouseIcon", Empty{}));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->PixelWidth(), 3);
  EXPECT_EQ(pic->PixelHeight(), 2);
  EXPECT_EQ(pic->SourceBytes(), SmallGif(3, 2));
  EXPECT_EQ(std::get<picture::PicturePtr>(back.ReadProperty("NoPicture", Empty{})), nullptr);
}

TEST(StoreRoundTrip, AnEmptyStoreIsTheBareHeader) {
  const std::vector<uint8_t> bytes = PropertyBag().Contents();
  EXPECT_EQ(bytes.size(), 20u);
  EXPECT_EQ(Parse(bytes).size(), 0u);
}

// 54 is the 20-byte header, 4 bytes of key length, 5 for the key itself, 1 for the type tag and 24
// for the six 32-bit picture fields. A key of another length, or an entry in front, would move the
// source bytes.
TEST(StoreLayout, APictureUnderMyGifHasItsSourceBytesFromOffset54) {
  const picture::PicturePtr pic = Picture(5, 4);
  PropertyBag bag;
  bag.WriteProperty("myGIF", pic);
  const std::vector<uint8_t> bytes = bag.Contents();
  ASSERT_GT(bytes.size(), 54u);
  const std::vector<uint8_t> tail(bytes.begin() + 54, bytes.end());
  EXPECT_EQ(tail, pic->SourceBytes());
}

TEST(StoreLayout, HeaderFieldsAreLittleEndian) {
  PropertyBag bag;
  bag.WriteProperty("Loops", int32_t{0x01020304});
  const std::vector<uint8_t> b = bag.Contents();
  // Header, key length, the 5 letters of the key, type tag and value make 34 bytes, of which 14
  // are body. The check is fatal because the indexes below reach 33.
  ASSERT_EQ(b.size(), 20u + 4 + 5 + 1 + 4);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "VPBG");
  EXPECT_EQ(b[8], 1);    // version
  EXPECT_EQ(b[12], 1);   // one entry
  EXPECT_EQ(b[16], 14);  // body length
  EXPECT_EQ(b[20], 5);   // key length
  EXPECT_EQ(b[29], static_cast<uint8_t>(VarType::Long));
  EXPECT_EQ(b[30], 0x04);
  EXPECT_EQ(b[33], 0x01);
}

// ---- Malformed input ----

// Hand-made stores: a header whose body length is fixed up at the end, so each
// case breaks exactly the thing it names.
class Bytes {
 public:
  // Writes the 20 header bytes: magic, version at offset 8, flags at 10, entry count at 12 and a
  // zero body length at 16 for Done to fill in. The entry count is not checked against what is
  // appended later, which lets a case give a wrong one.
  explicit Bytes(uint32_t entries, uint16_t version = 1, uint16_t flags = 0) {
    const uint8_t magic[8] = {'V', 'P', 'B', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    b_.assign(magic, magic + 8);
    U16(version).U16(flags).U32(entries).U32(0);
  }
  Bytes& U8(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  // U16 puts the low byte first and U32 the low half first, so 0x01020304 goes out as 04 03 02 01.
  Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& Raw(const std::vector<uint8_t>& v) {
    b_.insert(b_.end(), v.begin(), v.end());
    return *this;
  }
  Bytes& Key(const std::string& k) {
    U32(static_cast<uint32_t>(k.size()));
    b_.insert(b_.end(), k.begin(), k.end());
    return *this;
  }
  // The signed sizes convert to uint32_t modulo 2^32, which keeps their bit pattern. len is
  // written as given, so it can disagree with the number of source bytes that follow.
  Bytes& PictureHeader(uint32_t kind, int32_t pw, int32_t ph, int32_t w, int32_t h, uint32_t len) {
    return U32(kind).U32(pw).U32(ph).U32(w).U32(h).U32(len);
  }
  // Works on a copy, so the builder itself stays unchanged. The body is what follows the 20 header
  // bytes; a 10-byte body puts 0A 00 00 00 at offsets 16 to 19.
  std::vector<uint8_t> Done(bool fixBodyLength = true) const {
    std::vector<uint8_t> out = b_;
    if (fixBodyLength) {
      const uint32_t body = static_cast<uint32_t>(out.size() - 20);
      for (int i = 0; i < 4; ++i) out[16 + i] = static_cast<uint8_t>(body >> (8 * i));
    }
    return out;
  }

 private:
  std::vector<uint8_t> b_;
};

// With a delta of 0 the entry is valid. With 1 the header claims one pixel more width than the
// picture has, while the source bytes still load, which isolates the size check.
std::vector<uint8_t> PictureEntry(const picture::PicturePtr& p, int32_t widthDelta) {
  const std::vector<uint8_t>& src = p->SourceBytes();
  return Bytes(1)
      .Key("Pic")
      .U8(7)
      .PictureHeader(1, p->PixelWidth() + widthDelta, p->PixelHeight(), p->Width(), p->Height(),
                     static_cast<uint32_t>(src.size()))
      .Raw(src)
      .Done();
}

// Overwrites the length field and leaves the data alone, so the two can be made to disagree, or to
// agree again after a cut. The input must hold at least the 20 header bytes.
std::vector<uint8_t> WithBodyLength(std::vector<uint8_t> b, uint32_t body) {
  for (int i = 0; i < 4; ++i) b[16 + i] = static_cast<uint8_t>(body >> (8 * i));
  return b;
}

struct MalformedCase {
  const char* label;
  std::vector<uint8_t> bytes;
  const char* message;  // a part of the error text
};

std::vector<MalformedCase> MalformedCases() {
  const picture::PicturePtr pic = Picture(2, 2);
  // The body is 10 bytes: key length 4, key 1, tag 1, Long 4. So announcing 11 runs past the end
  // and 9 stops short of it.
  const std::vector<uint8_t> valid = Bytes(1).Key("A").U8(3).U32(7).Done();
  std::vector<uint8_t> badMagic = valid;
  badMagic[4] = 0x0A;  // the CR lost, as a text-mode copy would
  // In "fewer entries than counted" the first entry takes 4 + 8 + 1 = 13 of 15 body bytes. Two
  // minimal entries of 5 bytes would fit, so the failure comes at the second key length, with 2
  // bytes left. A length of 0xFFFFFFFF would wrap a 32-bit sum of position and length to just
  // below the position. Three counts of 0x7FFFFFFF multiply to about 2^93, beyond 64 bits, so a
  // plain product cannot be compared with the bytes left. A repeated key is reported in its second
  // spelling.
  return {
      {"empty input", {}, "truncated store: header"},
      {"short header", std::vector<uint8_t>(valid.begin(), valid.begin() + 19), "truncated"},
      {"bad magic", badMagic, "bad magic"},
      {"other version", Bytes(0, 2).Done(), "unsupported store version 2"},
      {"version zero", Bytes(0, 0).Done(), "unsupported store version 0"},
      {"unknown flags", Bytes(0, 1, 4).Done(), "unknown store flags"},
      {"body length past the end", WithBodyLength(valid, 11), "header announces 11 body bytes"},
      {"body length short of the end", WithBodyLength(valid, 9), "follow the announced end"},
      {"entry count beyond the body", Bytes(0xFFFFFFFF).Done(),
       "entry count 4294967295 needs at least"},
      {"fewer entries than counted", Bytes(2).Key("ABCDEFGH").U8(0).U16(0).Done(),
       "truncated store: key length"},
      {"key length past the end", Bytes(1).U32(1000).U8('k').Done(), "truncated store: key at"},
      {"key length 4G", Bytes(1).U32(0xFFFFFFFF).U8(0).Done(), "truncated store: key"},
      {"missing type tag", Bytes(1).Key("A").Done(), "truncated store: type tag"},
      {"unknown type tag", Bytes(1).Key("Tag").U8(8).Done(), "unknown type tag 8 for key 'Tag'"},
      {"type tag 255", Bytes(1).Key("T").U8(255).Done(), "unknown type tag 255"},
      {"boolean 2", Bytes(1).Key("B").U8(1).U8(2).Done(), "boolean of key 'B' is 2"},
      {"boolean truncated", Bytes(1).Key("B").U8(1).Done(), "truncated store: boolean"},
      {"integer truncated", Bytes(1).Key("I").U8(2).U8(1).Done(), "truncated store: 16-bit"},
      {"long truncated", Bytes(1).Key("L").U8(3).U16(1).Done(), "truncated store: 32-bit"},
      {"colour truncated", Bytes(1).Key("C").U8(4).U8(1).Done(), "truncated store: colour"},
      {"text length past the end", Bytes(1).Key("S").U8(5).U32(9).U8('a').Done(),
       "truncated store: text at"},
      {"text length 4G", Bytes(1).Key("S").U8(5).U32(0xFFFFFFFF).Done(), "truncated store: text"},
      {"array of 61 dimensions", Bytes(1).Key("A").U8(6).U8(61).Done(), "61 dimensions"},
      {"array bounds truncated", Bytes(1).Key("A").U8(6).U8(2).U32(0).U32(1).Done(),
       "truncated store: byte array bounds"},
      {"array count past 31 bits", Bytes(1).Key("A").U8(6).U8(1).U32(1).U32(0x80000000).Done(),
       "declares 2147483648 elements"},
      {"array elements past the end", Bytes(1).Key("A").U8(6).U8(1).U32(1).U32(5).U8(1).Done(),
       "more elements than"},
      {"array product overflows",
       Bytes(1)
           .Key("A")
           .U8(6)
           .U8(3)
           .U32(0)
           .U32(0x7FFFFFFF)
           .U32(0)
           .U32(0x7FFFFFFF)
           .U32(0)
           .U32(0x7FFFFFFF)
           .Done(),
       "more elements than"},
      {"picture header truncated", Bytes(1).Key("P").U8(7).U32(1).Done(),
       "truncated store: picture header"},
      {"picture of unknown kind", Bytes(1).Key("P").U8(7).PictureHeader(2, 0, 0, 0, 0, 0).Done(),
       "unknown kind 2"},
      {"empty picture with a size", Bytes(1).Key("P").U8(7).PictureHeader(0, 1, 0, 0, 0, 0).Done(),
       "non-zero fields"},
      {"picture source past the end",
       Bytes(1).Key("P").U8(7).PictureHeader(1, 1, 1, 26, 26, 100).Raw({'G', 'I', 'F'}).Done(),
       "truncated store: picture source bytes"},
      {"picture source that does not load",
       Bytes(1).Key("P").U8(7).PictureHeader(1, 1, 1, 26, 26, 4).Raw({'G', 'I', 'F', '8'}).Done(),
       "picture of key 'P' does not load"},
      {"picture of no bytes", Bytes(1).Key("P").U8(7).PictureHeader(1, 1, 1, 26, 26, 0).Done(),
       "does not load"},
      {"picture size differs from its header", PictureEntry(pic, 1), "does not have the size"},
      {"duplicate key", Bytes(2).Key("GIF").U8(0).Key("GIF").U8(0).Done(), "duplicate key 'GIF'"},
      {"duplicate key in another case", Bytes(2).Key("GIF").U8(0).Key("gif").U8(0).Done(),
       "duplicate key 'gif'"},
      {"bytes after the last entry", Bytes(1).Key("A").U8(0).Key("B").U8(0).Done(),
       "bytes follow the last of 1 entries"},
      {"control bytes in a key are escaped", Bytes(1).Key(std::string("a\n\x01", 3)).U8(9).Done(),
       "'a\\x0A\\x01'"},
  };
}

// Mismatches are recorded without stopping, so the rest of the table still runs; an exception of
// another type passes the handler and ends the test there.
TEST(StoreParse, MalformedInputRaisesAClearStoreFormatError) {
  for (const MalformedCase& c : MalformedCases()) {
    SCOPED_TRACE(c.label);
    try {
      (void)Parse(c.bytes);
      ADD_FAILURE() << "parsed";
    } catch (const StoreFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(StoreParse, TheHandMadeBuilderMakesValidStoresWhenNothingIsBroken) {
  // Guards the table above: each case fails for its own reason, not the builder's.
  const PropertyBag bag = Parse(Bytes(2).Key("A").U8(3).U32(7).Key("b").U8(1).U8(1).Done());
  EXPECT_EQ(std::get<int32_t>(bag.ReadProperty("a", Empty{})), 7);
  EXPECT_TRUE(std::get<bool>(bag.ReadProperty("B", Empty{})));
  const picture::PicturePtr pic = Picture(2, 2);
  const PropertyBag withPicture = Parse(PictureEntry(pic, 0));
  EXPECT_NE(std::get<picture::PicturePtr>(withPicture.ReadProperty("Pic", Empty{})), nullptr);
}

// The header still announces the full body, so cuts from 20 bytes on can be refused by the length
// check alone; the next test takes that check out of the way.
TEST(StoreParse, EveryTruncationOfAValidStoreIsAnError) {
  const std::vector<uint8_t> full = EveryType().Contents();
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    // A copy of exactly n bytes, so a read past it is caught by the sanitizers.
    const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_THROW((void)Parse(cut), StoreFormatError);
  }
}

TEST(StoreParse, EveryTruncationWithAMatchingBodyLengthIsAnErrorOfTheFieldItCuts) {
  // The body length is set to what is left, so the entry fields themselves must
  // notice the end.
  const std::vector<uint8_t> full = EveryType().Contents();
  // Starts at 20 because WithBodyLength needs a whole header. The header still counts 19 entries,
  // so even n = 20, which leaves none of them, must be an error.
  for (size_t n = 20; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> cut =
        WithBodyLength(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<ptrdiff_t>(n)),
                       static_cast<uint32_t>(n - 20));
    try {
      (void)Parse(cut);
      ADD_FAILURE() << "parsed";
    } catch (const StoreFormatError& e) {
      const std::string what = e.what();
      // A cut inside a picture's source leaves bytes that do not load (or are short).
      EXPECT_TRUE(what.find("truncated") != std::string::npos ||
                  what.find("does not load") != std::string::npos)
          << what;
    }
  }
}

// With a count of 5 the null pointer has to be caught before the first read; with 0 there is no
// header to find. Both must end in the same exception type.
TEST(StoreParse, NullInputWithACountIsRefused) {
  EXPECT_THROW((void)PropertyBag::Parse(nullptr, 5), StoreFormatError);
  EXPECT_THROW((void)PropertyBag::Parse(nullptr, 0), StoreFormatError);
}

TEST(StoreContents, AnArrayTheFormatCannotHoldIsRefusedWhenWriting) {
  vb::ByteArray noDims;
  noDims.Redim({});
  PropertyBag bag;
  bag.WriteProperty("A", noDims);
  // WriteProperty accepts the array, and the refusal comes when the store is serialised. The array
  // in EveryType that was never dimensioned does have a serialised form.
  EXPECT_THROW((void)bag.Contents(), StoreFormatError);
}

}  // namespace
