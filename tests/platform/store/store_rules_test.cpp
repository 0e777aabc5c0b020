// The store's three rules as the control relies on them: a value equal to its
// default is not written, an absent key reads its default, keys match without
// regard to letter case; and writing an existing key replaces it in place.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "platform/store/property_bag.h"

namespace {

using store::Color;
using store::Empty;
using store::PropertyBag;
using store::Variant;
using store::VarType;

// lower is the index of the first element, so Bytes(1, {1, 2}) spans 1 to 2 and Bytes(0, {1, 2})
// spans 0 to 1.
vb::ByteArray Bytes(int32_t lower, std::vector<uint8_t> v) {
  return vb::ByteArray::FromBytes(lower, v.data(), v.size());
}

// One write of value against defaultValue; stored says whether an entry must remain. The label
// also becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct DefaultCase {
  const char* label;
  Variant value;
  Variant defaultValue;
  bool stored;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.label; }

class WriteWithDefault : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(WriteWithDefault, StoresOnlyWhenTheValueDiffersFromTheDefault) {
  const DefaultCase& c = GetParam();
  PropertyBag bag;
  bag.WriteProperty("Key", c.value, c.defaultValue);
  EXPECT_EQ(bag.Contains("Key"), c.stored);
  EXPECT_EQ(bag.size(), c.stored ? 1u : 0u);
  if (c.stored) {
    // The entry keeps the value's own type, not the default's.
    EXPECT_EQ(TypeOf(bag.ReadProperty("Key", Empty{})), TypeOf(c.value));
  }
}

// Numeric types compare by value, with true counting as -1, so true against 1 is stored. Empty
// equals 0 and empty text, and a missing picture equals Empty yet not 0, so the relation is not
// transitive. int32_t(0x80000006) is -2147483642, the same 32 bits as the system colour. The text
// "0" does not equal the number 0, and arrays compare their lower bound as well as their bytes.
INSTANTIATE_TEST_SUITE_P(
    Values, WriteWithDefault,
    ::testing::Values(
        DefaultCase{"int16_0_vs_int32_0", int16_t{0}, int32_t{0}, false},
        DefaultCase{"int32_50_vs_int16_50", int32_t{50}, int16_t{50}, false},
        DefaultCase{"int16_50_vs_int16_51", int16_t{50}, int16_t{51}, true},
        DefaultCase{"false_vs_0", false, int32_t{0}, false},
        DefaultCase{"true_vs_minus1", true, int16_t{-1}, false},
        DefaultCase{"true_vs_1", true, int32_t{1}, true},
        DefaultCase{"true_vs_true", true, true, false},
        DefaultCase{"false_vs_true", false, true, true},
        DefaultCase{"color0_vs_int0", Color{0}, int32_t{0}, false},
        DefaultCase{"color0_vs_color0", Color{0}, Color{0}, false},
        DefaultCase{"color_vs_other_color", Color{0x00FF00}, Color{0}, true},
        DefaultCase{"system_color_vs_its_long", Color{0x80000006}, int32_t(0x80000006), false},
        DefaultCase{"empty_vs_0", Empty{}, int32_t{0}, false},
        DefaultCase{"empty_vs_empty_text", Empty{}, std::string(), false},
        DefaultCase{"no_picture_vs_empty", picture::PicturePtr{}, Empty{}, false},
        DefaultCase{"no_picture_vs_no_picture", picture::PicturePtr{}, picture::PicturePtr{},
                    false},
        DefaultCase{"no_picture_vs_0", picture::PicturePtr{}, int32_t{0}, true},
        DefaultCase{"text_vs_same_text", std::string("abc"), std::string("abc"), false},
        DefaultCase{"text_case_matters", std::string("abc"), std::string("ABC"), true},
        DefaultCase{"text_0_vs_number_0", std::string("0"), int32_t{0}, true},
        DefaultCase{"array_vs_equal_array", Bytes(1, {1, 2}), Bytes(1, {1, 2}), false},
        DefaultCase{"array_vs_other_lower_bound", Bytes(1, {1, 2}), Bytes(0, {1, 2}), true},
        DefaultCase{"array_vs_other_bytes", Bytes(1, {1, 2}), Bytes(1, {1, 3}), true},
        DefaultCase{"no_storage_vs_empty_storage", vb::ByteArray{}, vb::ByteArray::OneDim(1, 0),
                    true}),
    [](const auto& info) { return std::string(info.param.label); });

// The two-argument write has no default to compare with, so even Empty and 0 leave an entry.
TEST(StoreRules, WritingWithoutADefaultAlwaysStores) {
  PropertyBag bag;
  bag.WriteProperty("GIF", vb::ByteArray{});
  bag.WriteProperty("Zero", int32_t{0});
  bag.WriteProperty("Nothing", Empty{});
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"GIF", "Zero", "Nothing"}));
  EXPECT_EQ(TypeOf(bag.ReadProperty("GIF", int32_t{7})), VarType::ByteArray);
}

TEST(StoreRules, WritingTheDefaultRemovesAnEarlierEntry) {
  PropertyBag bag;
  bag.WriteProperty("Delay", int16_t{80}, int16_t{50});
  ASSERT_TRUE(bag.Contains("Delay"));
  // A Long 50 under another spelling equals the Integer default 50, so the write has to erase the
  // 80, not merely skip storing.
  bag.WriteProperty("delay", int32_t{50}, int16_t{50});
  EXPECT_FALSE(bag.Contains("Delay"));
  // The reader now gets the default, not the older 80.
  EXPECT_EQ(std::get<int16_t>(bag.ReadProperty("Delay", int16_t{50})), 50);
}

TEST(StoreRules, AnAbsentKeyReadsTheDefaultWithItsType) {
  PropertyBag bag;
  bag.WriteProperty("Other", int32_t{3});
  const Variant v = bag.ReadProperty("Stretch", int16_t{1});
  ASSERT_EQ(TypeOf(v), VarType::Integer);
  EXPECT_EQ(std::get<int16_t>(v), 1);
  // A null picture given as default comes back as a Picture, not as Empty.
  EXPECT_EQ(TypeOf(bag.ReadProperty("MouseIcon", picture::PicturePtr{})), VarType::Picture);
}

TEST(StoreRules, APresentKeyReadsTheStoredValueNotTheDefault) {
  PropertyBag bag;
  bag.WriteProperty("Loops", int32_t{2}, int32_t{0});
  // The default's type does not convert the result: the stored Long stays a Long beside an Integer
  // default.
  const Variant v = bag.ReadProperty("Loops", int16_t{5});
  ASSERT_EQ(TypeOf(v), VarType::Long);
  EXPECT_EQ(std::get<int32_t>(v), 2);
}

TEST(StoreRules, KeysMatchWithoutRegardToAsciiCase) {
  PropertyBag bag;
  bag.WriteProperty("gif", Bytes(1, {'G'}));
  EXPECT_TRUE(bag.Contains("GIF"));
  EXPECT_TRUE(bag.Contains("Gif"));
  EXPECT_EQ(TypeOf(bag.ReadProperty("GIF", Empty{})), VarType::ByteArray);
  // The match covers the whole name, so a trailing blank or a missing letter makes another key.
  EXPECT_FALSE(bag.Contains("gif "));
  EXPECT_FALSE(bag.Contains("gi"));
}

// Both pairs differ by 0x20 in one byte, 0xA4 against 0x84 and 0x7B against 0x5B, the same
// distance as between a and A. A fold that set that bit without checking for a letter would merge
// them and leave two entries.
TEST(StoreRules, OnlyAsciiLettersFold) {
  PropertyBag bag;
  bag.WriteProperty("\xC3\xA4", int32_t{1});  // a with diaeresis
  bag.WriteProperty("\xC3\x84", int32_t{2});  // A with diaeresis
  bag.WriteProperty("[", int32_t{3});         // '[' is 'A' + 26: no letter
  bag.WriteProperty("{", int32_t{4});         // '{' is 'a' + 26
  EXPECT_EQ(bag.size(), 4u);
}

TEST(StoreRules, RewritingAKeyReplacesInPlaceKeepingTheFirstSpelling) {
  PropertyBag bag;
  bag.WriteProperty("gif", int32_t{1});
  bag.WriteProperty("Delay", int32_t{2});
  bag.WriteProperty("Stretch", int32_t{3});
  bag.WriteProperty("GIF", std::string("new"));
  // 9 differs from the default 50, so the value is replaced where it stands; a 50 here would
  // remove the entry. The type changes from Long to Integer with it.
  bag.WriteProperty("DELAY", int16_t{9}, int16_t{50});
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"gif", "Delay", "Stretch"}));
  EXPECT_EQ(std::get<std::string>(bag.ReadProperty("gif", Empty{})), "new");
  EXPECT_EQ(std::get<int16_t>(bag.ReadProperty("delay", Empty{})), 9);
}

// This comparison is stricter than the one against a default, where an Integer 0 equals a Long 0.
// The stores c, d and e each depart from a in one respect: key spelling, value type and entry
// order.
TEST(StoreRules, EqualityIsStrictAboutSpellingTypesAndOrder) {
  PropertyBag a, b, c, d;
  a.WriteProperty("X", int32_t{0});
  a.WriteProperty("Y", true);
  b.WriteProperty("X", int32_t{0});
  b.WriteProperty("Y", true);
  EXPECT_TRUE(a == b);
  c.WriteProperty("x", int32_t{0});
  c.WriteProperty("Y", true);
  EXPECT_FALSE(a == c);
  d.WriteProperty("X", int16_t{0});
  d.WriteProperty("Y", true);
  EXPECT_FALSE(a == d) << "a round trip must keep the type, not only the value";
  PropertyBag e;
  e.WriteProperty("Y", true);
  e.WriteProperty("X", int32_t{0});
  EXPECT_FALSE(a == e);
}

}  // namespace
