#pragma once
// A fresh folder for one test's files: made under $TMPDIR (or /tmp when that
// is unset or empty) and removed with everything in it when the owner goes.
#include <string>
#include <string_view>

namespace testsupport {

class TempFolder {
 public:
  // The folder is named "<prefix>-XXXXXX" with a unique suffix; throws
  // std::runtime_error when it cannot be made.
  explicit TempFolder(std::string_view prefix = "velmora-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // A moved-from folder owns nothing and removes nothing.
  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&& other) noexcept;

  // The folder's absolute path, without a trailing '/'.
  const std::string& path() const { return path_; }
  // A path inside the folder; nothing is made for it.
  std::string Path(std::string_view relative) const;

 private:
  void Remove() noexcept;

  std::string path_;
};

}  // namespace testsupport
