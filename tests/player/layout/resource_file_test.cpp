/*
 * Writes small resource files with ResourceWriter and reads them back with ResourceFile, then
 * damages the bytes to see that Parse throws LayoutError. Sample supplies the well-formed file
 * that most of the damage starts from. The writer and ResourceReference are also tried alone with
 * names outside the rules.
 */
#include "player/layout/resource_file.h"

#include <gtest/gtest.h>

namespace player {
namespace {

std::vector<uint8_t> Sample() {
  ResourceWriter w;
  w.Add("Image1.gif", {1, 2, 3});
  // An entry without content must still be found, unlike a missing name, for which Get throws.
  w.Add("empty", {});
  // A length of 1000 does not fit in one byte, so the upper bytes of the length field are tried
  // too.
  w.Add("ucAniGIF1.store", std::vector<uint8_t>(1000, 7));
  return w.Bytes();
}

TEST(ResourceFile, RoundTripsNamedEntries) {
  const std::vector<uint8_t> bytes = Sample();
  const ResourceFile file = ResourceFile::Parse(bytes);
  EXPECT_EQ(file.Names(), (std::vector<std::string>{"Image1.gif", "empty", "ucAniGIF1.store"}));
  const auto image = file.Get("Image1.gif");
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.end()), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(file.Get("empty").empty());
  EXPECT_EQ(file.Get("ucAniGIF1.store").size(), 1000u);
  EXPECT_THROW(file.Get("Image2.gif"), LayoutError);
}

TEST(ResourceFile, EveryTruncationIsRefused) {
  const std::vector<uint8_t> bytes = Sample();
  // Stops before the full size, since only the whole file may parse.
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_THROW(ResourceFile::Parse(std::span(bytes.data(), n)), LayoutError) << n;
  }
}

TEST(ResourceFile, RefusesBadHeadersNamesAndCounts) {
  std::vector<uint8_t> bytes = Sample();
  // Any exception other than LayoutError escapes from here and fails the test.
  auto refused = [](std::vector<uint8_t> b) {
    try {
      ResourceFile::Parse(b);
    } catch (const LayoutError&) {
      return true;
    }
    return false;
  };
  auto badMagic = bytes;
  badMagic[0] = 'X';
  EXPECT_TRUE(refused(badMagic));
  auto trailing = bytes;
  trailing.push_back(0);
  EXPECT_TRUE(refused(trailing));
  // An entry count far beyond what the bytes could hold fails before any allocation.
  auto huge = bytes;
  // Bytes 8 to 11 hold the entry count; all ones claim 4294967295 entries.
  huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
  EXPECT_TRUE(refused(huge));
  // A name with a character outside the allowed set.
  auto badName = bytes;
  // The entries begin at byte 12, so byte 14 falls within the first name.
  badName[14] = '/';
  EXPECT_TRUE(refused(badName));
  // The same name twice.
  ResourceWriter w;
  w.Add("a", {1});
  auto twice = w.Bytes();
  // The count has to say 2 as well; with 1, the second entry would be refused as trailing bytes
  // and the repeated name would go untested.
  twice[8] = 2;
  twice.insert(twice.end(), twice.begin() + 12, twice.end());
  EXPECT_TRUE(refused(twice));
}

TEST(ResourceFile, WriterRefusesBadAndRepeatedNames) {
  ResourceWriter w;
  EXPECT_THROW(w.Add("", {}), LayoutError);
  EXPECT_THROW(w.Add("a b", {}), LayoutError);
  // A name may have 255 characters, so this one is too long by one.
  EXPECT_THROW(w.Add(std::string(256, 'a'), {}), LayoutError);
  w.Add(std::string(255, 'a'), {});
  EXPECT_THROW(w.Add(std::string(255, 'a'), {}), LayoutError);
}

TEST(ResourceFile, ReferencesNameAnEntry) {
  EXPECT_EQ(ResourceReference("@Form1.icon"), "Form1.icon");
  // The @ is required and is dropped from the result. What follows must be a valid entry name, but
  // no file is consulted, so the entry need not exist.
  EXPECT_THROW(ResourceReference("Form1.icon"), LayoutError);
  EXPECT_THROW(ResourceReference("@"), LayoutError);
  EXPECT_THROW(ResourceReference("@a/b"), LayoutError);
}

}  // namespace
}  // namespace player
