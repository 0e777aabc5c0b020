/*
 * Turns a source tree into a list of includes that prefix rules can test. ListSources yields
 * sorted paths relative to the root, and ReadIncludes takes such paths back, loads each file
 * whole, has ParseIncludes pick out the include lines and Target turn each name into a path.
 * ParseIncludes works on text alone, without preprocessing, so an include inside an inactive #if
 * block is reported like any other.
 */
#include "tests/architecture/include_scan.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace layering {
namespace {

namespace fs = std::filesystem;

std::string_view SkipBlanks(std::string_view s) {
  const auto start = s.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view{} : s.substr(start);
}

bool IsSource(const fs::path& path) {
  static constexpr std::array<std::string_view, 9> kExtensions = {
      ".h", ".hh", ".hpp", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx"};
  const std::string extension = path.extension().string();
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

bool IsSkippedFolder(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.starts_with("build") || name.starts_with(".");
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The path a quoted name stands for: the compiler looks beside the including
// file first, then in the source folder.
std::string Target(const fs::path& root, const std::string& file, const IncludeLine& include) {
  if (include.angle) return include.name;
  // From "anigif/render/frame.cpp", "../../player/up.h" normalizes to "player/up.h", so a relative
  // spelling cannot hide which folder is reached. A result still starting with "../" lies outside
  // root and is left as written.
  const fs::path beside = (fs::path(file).parent_path() / include.name).lexically_normal();
  const std::string relative = beside.generic_string();
  if (!relative.starts_with("../") && fs::is_regular_file(root / beside)) return relative;
  return include.name;
}

}  // namespace

std::vector<IncludeLine> ParseIncludes(std::string_view text) {
  std::vector<IncludeLine> found;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0 on a last line that has no newline, and the
    // loop would never finish.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before any continue, so skipped lines still advance the number.
    ++number;

    line = SkipBlanks(line);
    if (!line.starts_with('#')) continue;
    line = SkipBlanks(line.substr(1));
    if (!line.starts_with("include")) continue;
    // Drops the 7 letters of "include"; "include_next" leaves "_next", which the delimiter test
    // below rejects.
    line = SkipBlanks(line.substr(7));
    if (line.empty() || (line[0] != '<' && line[0] != '"')) continue;
    const bool angle = line[0] == '<';
    const auto close = line.find(angle ? '>' : '"', 1);
    if (close == std::string_view::npos) continue;
    found.push_back({number, angle, std::string(line.substr(1, close - 1))});
  }
  return found;
}

std::vector<std::string> ListSources(const fs::path& root,
                                     const std::vector<std::string>& folders) {
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (auto it = fs::recursive_directory_iterator(root / folder);
         it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && IsSkippedFolder(it->path())) {
        // Stops only the descent; the walk goes on with the next sibling.
        it.disable_recursion_pending();
      } else if (it->is_regular_file() && IsSource(it->path())) {
        files.push_back(it->path().lexically_relative(root).generic_string());
      }
    }
  }
  // Directory iteration order is unspecified, so sorting keeps results repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<Include> ReadIncludes(const fs::path& root, const std::vector<std::string>& files) {
  std::vector<Include> includes;
  for (const std::string& file : files) {
    for (IncludeLine& line : ParseIncludes(ReadAll(root / file))) {
      // Must be worked out before line is moved from.
      std::string target = Target(root, file, line);
      includes.push_back({file, std::move(line), std::move(target)});
    }
  }
  return includes;
}

}  // namespace layering
