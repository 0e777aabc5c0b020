// Every GIF of the independent conformance suite, loaded at run time: its frame
// count, loop count and logical size against the suite's .conf. Where the
// control shows something else on purpose, the case is listed with the reason.
#include <gtest/gtest.h>
#include "tests/support/gif_suite.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "decode_fixture.h"

namespace anigif::decode_test {
namespace {

// Drives one control through the suite: the TESTS list names the cases, ReadConf turns each case's
// .conf into a Conf, and the input it names is loaded and compared with it. FrameDifferences and
// SizeDifferences are looked up by case name, and an entry found there replaces the .conf's
// number. The same control takes every case in turn without a clear between them, so each load
// also has to replace what the one before left. GDI object counts are compared with the fixture's
// baseline after a case without frames and once more at the end.
struct Conf {
  std::string input;
  int frames = 0;
  int32_t loops = 0;  // as the control stores it: "infinite" is 0
  int width = 0, height = 0;
};

// The carriage return is in the set because getline leaves it on files with CRLF endings. For "  a
// b \r", a is 2 and b is 4, so three characters, "a b", remain. A blank string has no such
// position, and the npos test keeps substr from being called with it.
std::string Trim(std::string s) {
  const auto a = s.find_first_not_of(" \t\r");
  const auto b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string{} : s.substr(a, b - a + 1);
}

// Fails when the file cannot be opened or names no input. The frame count is added up in conf, so
// the caller must pass a fresh Conf for each file.
bool ReadConf(const std::filesystem::path& file, Conf& conf) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[') {
      section = line;
      continue;
    }
    // Keys in other sections, or before the first section heading, are not taken.
    if (section != "[config]") continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (key == "input") conf.input = value;
    if (key == "width") conf.width = std::stoi(value);
    if (key == "height") conf.height = std::stoi(value);
    // "infinite" has to be sorted out first, since std::stoi throws on text that is not a number.
    if (key == "loop-count") conf.loops = value == "infinite" ? 0 : std::stoi(value);
    // The value is a comma-separated list and its length is the frame count. Blank items do not
    // count, so "a, b," gives 2 and an empty value gives 0.
    if (key == "frames") {
      std::stringstream list(value);
      std::string item;
      while (std::getline(list, item, ',')) conf.frames += Trim(item).empty() ? 0 : 1;
    }
  }
  return !conf.input.empty();
}

// Cases where the control's frame count differs from the suite's, on purpose.
struct FrameDifference {
  // Stands in for the suite's count in every frame check; 0 means that the load is expected to
  // fail.
  int frames;
  const char* why;
};
const std::map<std::string, FrameDifference>& FrameDifferences() {
  static const char* kNoImage =
      "the stream holds no image: the control's frames are the stream's images, so the load "
      "fails; the suite shows the empty screen as a frame";
  static const char* kTableMissing =
      "the image announces a local colour table that the stream ends before; the image is "
      "not entered and the load fails";
  static const char* kOnePerImage =
      "the suite merges images shown without a delay into one frame; the control's frame "
      "table holds one entry per image and plays each with the minimum delay";
  static const char* kNotDecoded =
      "the suite rejects the image's data (bad codes or indexes past the table); the control "
      "does not decompress while parsing, enters the image and leaves the drawing to the "
      "picture loader";
  static const char* kPlainText =
      "the plain text extension is stepped over; the image after it is a frame, where the "
      "suite shows none";
  // Being static, the map is the same object on each call, which the test relies on when it
  // compares find() from one call with end() from another.
  static const std::map<std::string, FrameDifference> m = {
      {"no-data", {0, kNoImage}},
      {"image-zero-height", {0, kTableMissing}},
      {"image-zero-size", {0, kTableMissing}},
      {"images-combine", {4, kOnePerImage}},
      {"images-overlap", {2, kOnePerImage}},
      {"high-color", {4, kOnePerImage}},
      {"dispose-restore-previous", {5, kOnePerImage}},
      {"animation-multi-image", {7, kOnePerImage}},
      {"animation-multi-image-explicit-zero-delay", {7, kOnePerImage}},
      {"invalid-code", {1, kNotDecoded}},
      {"invalid-colors", {1, kNotDecoded}},
      {"overflow-codes", {1, kNotDecoded}},
      {"overflow-codes-max", {1, kNotDecoded}},
      {"plain-text", {1, kPlainText}},
  };
  return m;
}

// Cases whose logical size differs: the control takes it from the images
// (the largest left + width and top + height), never from the header.
const std::map<std::string, std::pair<int, int>>& SizeDifferences() {
  // Each pair is width, then height.
  static const std::map<std::string, std::pair<int, int>> m = {
      {"image-zero-width", {0, 1}}, {"image-inside-bg", {1, 1}}, {"image-overlap-bg", {3, 3}},
      {"image-outside-bg", {4, 4}}, {"missing-pixels", {1, 1}},
  };
  return m;
}

// Binary mode keeps line-ending translation away from the image data. A file that cannot be opened
// gives an empty vector, which the test rejects.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

using ConformanceTest = ControlFixture;

TEST_F(ConformanceTest, FrameAndLoopCountsOfEverySuiteCase) {
  VELMORA_SKIP_WITHOUT_GIF_SUITE();
  const std::filesystem::path dir = testsupport::GifSuiteFolder();
  std::ifstream list(dir / "TESTS");
  std::string name;
  int cases = 0;
  while (std::getline(list, name)) {
    name = Trim(name);
    if (name.empty() || name[0] == '#') continue;
    SCOPED_TRACE(name);
    Conf conf;
    // An ASSERT ends the whole test, so the cases after an unreadable one are not run.
    ASSERT_TRUE(ReadConf(dir / (name + ".conf"), conf));
    const auto bytes = ReadBytes(dir / conf.input);
    ASSERT_FALSE(bytes.empty());
    ++cases;

    const auto frameDiff = FrameDifferences().find(name);
    const int frames =
        frameDiff != FrameDifferences().end() ? frameDiff->second.frames : conf.frames;
    const int32_t n = Load(bytes, 2);
    EXPECT_EQ(n, frames);
    rig.loop.Advance(20);  // the deferred build
    EXPECT_EQ(c().FrameCount(), frames);
    // Without frames there is nothing to build or measure. The zero delta also shows that the
    // objects of the case loaded before are gone.
    if (frames == 0) {
      EXPECT_EQ(Delta().total(), 0);
      continue;
    }
    EXPECT_EQ(c().BuiltFrames(), frames);
    EXPECT_EQ(c().Loops(), conf.loops);

    const auto sizeDiff = SizeDifferences().find(name);
    const auto size = sizeDiff != SizeDifferences().end()
                          ? sizeDiff->second
                          : std::pair<int, int>{conf.width, conf.height};
    EXPECT_EQ(c().ImageInfo().Width, size.first);
    EXPECT_EQ(c().ImageInfo().Height, size.second);
    // What is painted is not compared; the call puts every case with frames through drawing,
    // including those whose data the suite rejects.
    rig.host.Paint();
  }
  // A TESTS list that is missing or cut short would otherwise let the loop end early and the test
  // pass.
  EXPECT_GT(cases, 80);
  c().ClearGif();
  EXPECT_EQ(Delta().total(), 0);
}

}  // namespace
}  // namespace anigif::decode_test
