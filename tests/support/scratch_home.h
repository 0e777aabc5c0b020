#pragma once
// A fresh home for a program under test: a temporary folder holding HOME and
// the XDG cache, config, data, state and runtime folders, removed afterwards.
// Lists every file found in it, so a test can tell what the program wrote.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace testsupport {

class ScratchHome {
 public:
  ScratchHome();  // throws std::runtime_error when the folder cannot be made

  const std::string& root() const { return folder_.path(); }
  // A path inside the scratch folder (made on demand for the folders above).
  std::string Path(const std::string& relative) const { return folder_.Path(relative); }
  // HOME, XDG_*_HOME and XDG_RUNTIME_DIR pointing into the folder.
  std::vector<std::pair<std::string, std::string>> Variables() const;
  // Every file and symbolic link below the folder, as paths relative to it.
  std::vector<std::string> Files() const;
  // Every file, link and folder below the folder (folders end in '/').
  std::vector<std::string> Entries() const;

 private:
  TempFolder folder_;
};

}  // namespace testsupport
