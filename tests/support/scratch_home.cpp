/*
 * Lays out the folders a program under test sees as its home, and walks them on request to list
 * what is there. The names in kFolders and in Variables() must agree, since only the former are
 * created. Both listings are sorted, because directory order is unspecified, and a walk that fails
 * returns what it had found so far.
 */
#include "tests/support/scratch_home.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace testsupport {

namespace {
constexpr const char* kFolders[] = {"home", "cache", "config", "data", "state", "runtime"};
}

ScratchHome::ScratchHome() : folder_("velmora-home") {
  for (const char* f : kFolders) std::filesystem::create_directory(Path(f));
  // The XDG rules want the runtime folder open to its owner alone, which the default rights do not
  // ensure.
  chmod(Path("runtime").c_str(), 0700);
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
  for (auto it = std::filesystem::recursive_directory_iterator(root(), error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    // is_directory follows links, so the second test keeps a link to a folder from being skipped.
    if (it->is_directory(error) && !it->is_symlink(error)) continue;
    files.push_back(std::filesystem::relative(it->path(), root()).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// For an untouched home this gives cache/, config/, data/, home/, runtime/ and state/, where
// Files() gives nothing.
std::vector<std::string> ScratchHome::Entries() const {
  std::vector<std::string> entries;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root(), error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    const bool folder = it->is_directory(error) && !it->is_symlink(error);
    entries.push_back(std::filesystem::relative(it->path(), root()).string() + (folder ? "/" : ""));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace testsupport
