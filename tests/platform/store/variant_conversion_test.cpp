// The host's conversions from a stored value, as a table per target type: the
// value converted, or the error number raised (6 overflow, 13 type mismatch).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/runtime_error.h"
#include "platform/store/variant.h"

namespace {

using store::Color;
using store::Empty;
using store::Variant;

// One row of a table, with T as the target type. The stored kind is part of the test, so rows
// spell it out: int16_t{-5} and int32_t{-5} would be two different inputs.
template <typename T>
struct Case {
  const char* label;
  Variant in;
  std::optional<T> out;  // nullopt: raises `error`
  // Read only when `out` is nullopt, so rows that convert leave it at its default.
  int error = 0;
};

// Callers name T explicitly, as in RunTable<int16_t>, because it can be deduced neither from a
// braced list of rows nor from a lambda passed as a std::function.
template <typename T>
void RunTable(const std::vector<Case<T>>& table, const std::function<T(const Variant&)>& convert) {
  for (const Case<T>& c : table) {
    // All rows share the same checks below, so only this label tells which row failed.
    SCOPED_TRACE(c.label);
    // Tests whether a result is expected, not its value: rows expecting 0, false or "" take this
    // branch too.
    if (c.out) {
      EXPECT_EQ(convert(c.in), *c.out);
      continue;
    }
    try {
      (void)convert(c.in);
      // Records the failure without throwing, so the remaining rows still run.
      ADD_FAILURE() << "converted without an error";
    } catch (const vb::RuntimeError& e) {
      // The number is compared, not just the fact of an error, which keeps overflow and type
      // mismatch apart.
      EXPECT_EQ(e.Number, c.error);
    }
  }
}

constexpr int kOverflow = vb::kErrOverflow;
constexpr int kMismatch = vb::kErrTypeMismatch;

// Text is rounded to the nearest whole number, ties to even, and the range is checked afterwards:
// "32767.5" becomes 32768 and overflows. Well-formed text that is too large gives an overflow,
// even "1e400", while malformed text gives a mismatch. Empty converts to 0, but an empty string is
// a mismatch.
TEST(Conversions, CInt) {
  RunTable<int16_t>(
      {
          {"empty", Empty{}, 0},
          {"true", true, -1},
          {"false", false, 0},
          {"int16", int16_t{-32768}, -32768},
          {"long in range", int32_t{32767}, 32767},
          {"long 40000", int32_t{40000}, std::nullopt, kOverflow},
          {"long -32769", int32_t{-32769}, std::nullopt, kOverflow},
          {"colour small", Color{5}, 5},
          {"system colour", Color{0x80000006}, std::nullopt, kOverflow},
          {"text", std::string(" 12 "), 12},
          {"text negative", std::string("-7"), -7},
          {"text 2.5 ties to even", std::string("2.5"), 2},
          {"text 3.5 ties to even", std::string("3.5"), 4},
          {"text -2.5", std::string("-2.5"), -2},
          {"text 2.51", std::string("2.51"), 3},
          {"text exponent", std::string("1e3"), 1000},
          {"text 32767.5 rounds out of range", std::string("32767.5"), std::nullopt, kOverflow},
          {"text 40000", std::string("40000"), std::nullopt, kOverflow},
          {"text huge", std::string("1e400"), std::nullopt, kOverflow},
          {"text tiny", std::string("1e-400"), 0},
          {"text empty", std::string(""), std::nullopt, kMismatch},
          {"text word", std::string("abc"), std::nullopt, kMismatch},
          {"text trailing garbage", std::string("12abc"), std::nullopt, kMismatch},
          {"text inf", std::string("inf"), std::nullopt, kMismatch},
          {"text nan", std::string("nan"), std::nullopt, kMismatch},
          {"text lone sign", std::string("-"), std::nullopt, kMismatch},
          {"text lone point", std::string("."), std::nullopt, kMismatch},
          {"text bare exponent", std::string("1e"), std::nullopt, kMismatch},
          {"byte array", vb::ByteArray::OneDim(0, 1), std::nullopt, kMismatch},
          {"no picture", picture::PicturePtr{}, std::nullopt, kMismatch},
      },
      [](const Variant& v) { return store::CInt(v); });
}

// The colour keeps its 32 bits and is read as signed, so 0x80000006 becomes -2147483642 instead of
// overflowing. Text must fit the signed range: 2147483647 passes and 2147483648 does not. ".5"
// gives 0 and "1.5" gives 2, both ties going to the even neighbour. The word "True" is a mismatch
// here, though CBool reads it.
TEST(Conversions, CLng) {
  RunTable<int32_t>(
      {
          {"empty", Empty{}, 0},
          {"true", true, -1},
          {"int16", int16_t{-5}, -5},
          {"long max", int32_t{2147483647}, 2147483647},
          {"system colour as its 32-bit value", Color{0x80000006}, int32_t(0x80000006)},
          {"text 40000", std::string("40000"), 40000},
          {"text plus sign", std::string("+8"), 8},
          {"text fraction", std::string(".5"), 0},
          {"text 1.5", std::string("1.5"), 2},
          {"text max", std::string("2147483647"), 2147483647},
          {"text min", std::string("-2147483648"), -2147483647 - 1},
          {"text past max", std::string("2147483648"), std::nullopt, kOverflow},
          {"text long digits", std::string("99999999999999999999"), std::nullopt, kOverflow},
          {"text not a number", std::string("twelve"), std::nullopt, kMismatch},
          {"text true is no number", std::string("True"), std::nullopt, kMismatch},
          {"text hex is not read", std::string("&H10"), std::nullopt, kMismatch},
          {"array", vb::ByteArray{}, std::nullopt, kMismatch},
      },
      [](const Variant& v) { return store::CLng(v); });
}

// Any nonzero number is true. The "0.1" row shows that text is not rounded to a whole number
// first, which would make it 0 and so false. The words true and false are accepted in any case and
// with spaces around them; other words are a mismatch.
TEST(Conversions, CBool) {
  RunTable<bool>(
      {
          {"empty", Empty{}, false},
          {"true", true, true},
          {"int16 zero", int16_t{0}, false},
          {"int16 -1", int16_t{-1}, true},
          {"long 2", int32_t{2}, true},
          {"colour", Color{1}, true},
          {"text True", std::string("True"), true},
          {"text false any case", std::string(" fAlSe "), false},
          {"text number", std::string("0"), false},
          {"text fraction", std::string("0.1"), true},
          {"text yes", std::string("yes"), std::nullopt, kMismatch},
          {"array", vb::ByteArray::OneDim(1, 2), std::nullopt, kMismatch},
          {"picture", picture::PicturePtr{}, std::nullopt, kMismatch},
      },
      [](const Variant& v) { return store::CBool(v); });
}

// Signed inputs keep their bit pattern after widening to 32 bits, so int16 -1 becomes 0xFFFFFFFF.
// Text is held to the signed 32-bit range instead: "4294967295" overflows although a uint32_t
// could hold it.
TEST(Conversions, CColor) {
  RunTable<uint32_t>(
      {
          {"empty", Empty{}, 0u},
          {"colour", Color{0x80000012}, 0x80000012u},
          {"long", int32_t{0x00FF8040}, 0x00FF8040u},
          {"negative long is the system range", int32_t(0x80000006), 0x80000006u},
          {"int16 -1 widens", int16_t{-1}, 0xFFFFFFFFu},
          {"true", true, 0xFFFFFFFFu},
          {"text", std::string("255"), 255u},
          {"text past 32 bits", std::string("4294967295"), std::nullopt, kOverflow},
          {"text not a number", std::string("red"), std::nullopt, kMismatch},
          {"picture", picture::PicturePtr{}, std::nullopt, kMismatch},
      },
      [](const Variant& v) { return store::CColor(v); });
}

// A colour prints as a signed decimal: 0x80000006 is 2147483654, and less 4294967296 that is
// -2147483642. Booleans give words here, not the -1 and 0 of the numeric conversions. Text comes
// back byte for byte, including the two-byte UTF-8 letter.
TEST(Conversions, CStr) {
  RunTable<std::string>(
      {
          {"empty", Empty{}, ""},
          {"true", true, "True"},
          {"false", false, "False"},
          {"int16", int16_t{-12}, "-12"},
          {"long", int32_t{40000}, "40000"},
          {"system colour", Color{0x80000006}, "-2147483642"},
          {"text", std::string("h\xC3\xA9llo"), "h\xC3\xA9llo"},
          {"array", vb::ByteArray::OneDim(1, 2), std::nullopt, kMismatch},
          {"picture", picture::PicturePtr{}, std::nullopt, kMismatch},
      },
      [](const Variant& v) { return store::CStr(v); });
}

TEST(Conversions, CByteArrayKeepsBoundsAndRejectsOtherKinds) {
  const uint8_t data[] = {7, 8, 9};
  // Three bytes from lower bound 5 occupy indexes 5 to 7, so index 6 holds the second byte, 8.
  const vb::ByteArray a = store::CByteArray(Variant(vb::ByteArray::FromBytes(5, data, 3)));
  EXPECT_EQ(a.LBound(), 5);
  EXPECT_EQ(a.UBound(), 7);
  EXPECT_EQ(a(6), 8);
  // An array without storage is still of the right kind: it converts without an error and stays
  // without storage.
  EXPECT_FALSE(store::CByteArray(Variant(vb::ByteArray{})).HasStorage());

  // The calls above pass temporaries; this value has a name and is read again after the
  // conversion, so it must still hold its three bytes.
  const Variant kept(vb::ByteArray::FromBytes(1, data, 3));
  EXPECT_EQ(store::CByteArray(kept).size(), 3u);
  EXPECT_EQ(std::get<vb::ByteArray>(kept).size(), 3u) << "a named value is copied, not moved";

  // The text starts with a GIF signature to show that a string is not taken for raw bytes,
  // whatever it contains.
  for (const Variant& v : {Variant(Empty{}), Variant(int32_t{1}), Variant(std::string("GIF89a")),
                           Variant(picture::PicturePtr{})}) {
    try {
      (void)store::CByteArray(v);
      // The index is the position of the held alternative in the variant, which identifies the
      // failing input here in place of a label.
      ADD_FAILURE() << "converted type " << v.index();
    } catch (const vb::RuntimeError& e) {
      EXPECT_EQ(e.Number, kMismatch);
    }
  }
}

// A null result is not an error: both Empty and a stored null picture convert to nullptr.
TEST(Conversions, CPictureTakesPicturesAndEmptyOnly) {
  EXPECT_EQ(store::CPicture(Empty{}), nullptr);
  EXPECT_EQ(store::CPicture(picture::PicturePtr{}), nullptr);
  // Each of these is a zero or blank value of another kind. The kind decides, so they raise a
  // mismatch instead of counting as no picture.
  for (const Variant& v : {Variant(int32_t{0}), Variant(false), Variant(std::string()),
                           Variant(vb::ByteArray{}), Variant(Color{0})}) {
    try {
      (void)store::CPicture(v);
      ADD_FAILURE() << "converted type " << v.index();
    } catch (const vb::RuntimeError& e) {
      EXPECT_EQ(e.Number, kMismatch);
    }
  }
}

}  // namespace
