/*
 * Builds a throwaway home under /tmp with one folder for each variable it hands out, and removes
 * the whole tree when the object goes. The two listings walk that tree and return sorted paths
 * relative to its root, so tests can compare them whatever order the file system yields.
 */
#include "tests/support/scratch_home.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

namespace {
// Variables() points into these folders, so a name used there must also be listed here to be
// created.
constexpr const char* kFolders[] = {"home", "cache", "config", "data", "state", "runtime"};
}

ScratchHome::ScratchHome() {
  // A writable array, since mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/velmora-home-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch folder");
  root_ = pattern;
  for (const char* f : kFolders) std::filesystem::create_directory(root_ + "/" + f);
  chmod((root_ + "/runtime").c_str(), 0700);
}

ScratchHome::~ScratchHome() {
  // The error-code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::vector<std::pair<std::string, std::string>> ScratchHome::Variables() const {
  return {{"HOME", Path("home")},
          {"XDG_CACHE_HOME", Path("cache")},
          {"XDG_CONFIG_HOME", Path("config")},
          {"XDG_DATA_HOME", Path("data")},
          {"XDG_STATE_HOME", Path("state")},
          {"XDG_RUNTIME_DIR", Path("runtime")}};
}

std::vector<std::string> ScratchHome::Files() const {
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root_, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    // is_directory follows links, so a link to a folder needs the second test to be listed as a
    // file.
    if (it->is_directory(error) && !it->is_symlink(error)) continue;
    files.push_back(std::filesystem::relative(it->path(), root_).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Includes folders, marked by a trailing slash: a fresh home gives cache/, config/, data/, home/,
// runtime/ and state/, where Files() gives nothing.
std::vector<std::string> ScratchHome::Entries() const {
  std::vector<std::string> entries;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root_, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    const bool folder = it->is_directory(error) && !it->is_symlink(error);
    entries.push_back(std::filesystem::relative(it->path(), root_).string() + (folder ? "/" : ""));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace testsupport
