/*
 * Reads an image test suite from plain files and turns its raw RGBA frames into packed colours for
 * comparison. A name from SuiteTestNames goes to ReadSuiteCase, which parses that test's settings
 * into a SuiteCase. File names in it stay as written in the settings, not joined to the folder, so
 * callers must resolve them before calling ExpectedOverBlack. Nothing is cached: each call opens
 * its file again.
 */
#include "tests/anigif/render/gif_suite.h"
#include "tests/support/gif_suite.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace render_test {

namespace {

// Stripping '\r' matters for CRLF files, because std::getline removes only the '\n'.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Sections of key = value lines; text after '#' is a comment.
using Sections = std::map<std::string, std::map<std::string, std::string>>;

Sections ParseIni(std::istream& in) {
  Sections out;
  std::string section;
  std::string line;
  while (std::getline(in, line)) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Splits at the first '=', so "a = b = c" stores "b = c" under "a"; a repeated key keeps its
    // last value.
    out[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  return out;
}

std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, ',')) {
    item = Trim(item);
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

}  // namespace

std::string SuiteDirectory() {
  return testsupport::GifSuiteFolder();
}

std::vector<std::string> SuiteTestNames(const std::string& dir) {
  std::ifstream in(std::filesystem::path(dir) / "TESTS");
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

std::optional<SuiteCase> ReadSuiteCase(const std::string& dir, const std::string& name) {
  std::ifstream in(std::filesystem::path(dir) / (name + ".conf"));
  if (!in) return std::nullopt;
  Sections ini = ParseIni(in);
  SuiteCase c;
  c.name = name;
  c.input = ini["config"]["input"];
  // std::stoi throws when the key is missing or not numeric; nullopt covers only a file that does
  // not open.
  c.width = std::stoi(ini["config"]["width"]);
  c.height = std::stoi(ini["config"]["height"]);
  c.forceAnimation = ini["config"]["force-animation"] == "yes";
  // Each listed name is itself a section; order and repeats are kept, so "a,b,a" gives three
  // frames.
  for (const std::string& f : SplitCommas(ini["config"]["frames"])) {
    c.frames.push_back(SuiteFrame{ini[f]["pixels"]});
  }
  return c;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint32_t> ExpectedOverBlack(const std::string& path, int width, int height) {
  const std::vector<uint8_t> rgba = ReadFileBytes(path);
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (rgba.size() != n * 4) return {};
  std::vector<uint32_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &rgba[i * 4];
    // Over black: each channel times alpha, rounded.
    auto over = [a = p[3]](uint8_t c) { return static_cast<uint32_t>((c * a + 127) / 255); };
    // With channel 200 and alpha 127, (25400 + 127) / 255 gives 100, where plain division would
    // give 99.
    out[i] = (over(p[0]) << 16) | (over(p[1]) << 8) | over(p[2]);
  }
  return out;
}

}  // namespace render_test
