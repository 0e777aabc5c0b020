#pragma once
// Reads the GIF conformance suite: the list of tests, each test's settings
// (input file, logical size, expected frames) and the expected frames as
// 8-bit RGBA pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace render_test {

struct SuiteFrame {
  std::string pixelsFile;  // raw RGBA, width * height * 4 bytes
};

struct SuiteCase {
  std::string name;
  std::string input;
  int width = 0;
  int height = 0;
  // Every image is a frame of its own; otherwise an image without a delay is
  // combined with the images after it into one frame.
  bool forceAnimation = false;
  std::vector<SuiteFrame> frames;
};

// The suite's folder, empty when it is not there.
std::string SuiteDirectory();

// Test names in the suite's order (its TESTS file).
std::vector<std::string> SuiteTestNames(const std::string& dir);

// The settings of one test; nothing when its .conf cannot be read.
std::optional<SuiteCase> ReadSuiteCase(const std::string& dir, const std::string& name);

std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Expected frame composed over black, as 0x00RRGGBB per pixel, rows top-down.
// Empty when the file does not hold width * height RGBA pixels.
std::vector<uint32_t> ExpectedOverBlack(const std::string& path, int width, int height);

}  // namespace render_test
