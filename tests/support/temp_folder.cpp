/*
 * Ties a folder on disk to path_: the constructor makes it, moves pass it on, and Remove deletes
 * it. An empty path_ means nothing is owned. Removal reports no errors, so a folder that resists
 * both attempts stays behind.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

std::string TempRoot() {
  const char* tmpdir = getenv("TMPDIR");
  // Trailing slashes are cut, "/var/tmp//" to "/var/tmp", but a lone "/" is kept.
  std::string root = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// A test may take the rights away from something it made (to see a write
// fail); they are given back so that removing the folder still works.
void GrantOwnerRights(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code error;
  const auto rights = fs::perms::owner_all;
  // The root comes first, since the walk cannot open it without rights.
  fs::permissions(root, rights, fs::perm_options::add, error);
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      // Granted before the iterator steps on, so it can then enter this folder. Files need
      // nothing, as deleting them depends on their folder's rights.
      fs::permissions(it->path(), rights, fs::perm_options::add, ignored);
    }
  }
}

}  // namespace

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern = TempRoot() + "/" + std::string(prefix) + "-XXXXXX";
  // mkdtemp writes the unique suffix over the X's in place, so it needs a writable,
  // null-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder like " + pattern);
  }
  path_ = buffer.data();
}

TempFolder::~TempFolder() {
  Remove();
}

// exchange is used because a plain string move need not leave the source empty, and Remove relies
// on that.
TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
  if (this != &other) {
    // The folder held so far is deleted before the new one is taken over.
    Remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

std::string TempFolder::Path(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void TempFolder::Remove() noexcept {
  if (path_.empty()) return;
  std::error_code error;
  if (std::filesystem::remove_all(path_, error) == static_cast<std::uintmax_t>(-1) || error) {
    GrantOwnerRights(path_);
    std::filesystem::remove_all(path_, error);
  }
  path_.clear();
}

}  // namespace testsupport
