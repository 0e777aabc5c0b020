/*
 * Finds the GIF suite at run time, in the folder the environment names or else the compiled-in
 * one, and treats it as present only when a regular file TESTS lies there.
 */
#include "tests/support/gif_suite.h"

#include <cstdlib>
#include <filesystem>

namespace testsupport {

std::string GifSuiteSearchedFolder() {
  const char* given = std::getenv("VELMORA_GIF_SUITE");
  // A variable set to nothing counts as unset.
  if (given != nullptr && *given != '\0') return given;
  return VELMORA_GIF_SUITE;
}

std::string GifSuiteFolder() {
  const std::string dir = GifSuiteSearchedFolder();
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_regular_file(std::filesystem::path(dir) / "TESTS", ec)) {
    return {};
  }
  return dir;
}

std::string GifSuiteAbsentMessage() {
  return "GIF suite absent: no TESTS list in '" + GifSuiteSearchedFolder() +
         "' (point VELMORA_GIF_SUITE at the test-suite folder of robert-ancell/pygif; see README)";
}

}  // namespace testsupport
