#include "player/app/runtime_folder.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>

namespace player {

namespace {
// The folder this process made, "" when none. One per process.
std::string& MadeFolder() {
  static std::string folder;
  return folder;
}

void RemoveAtExit() {
  RemovePrivateRuntimeFolder();
}
}  // namespace

std::string MakePrivateRuntimeFolder() {
  if (!MadeFolder().empty()) return MadeFolder();
  const char* given = std::getenv("XDG_RUNTIME_DIR");
  if (given != nullptr && *given != '\0') return {};
  // Made with mode 0700 in g_get_tmp_dir(), as a runtime folder must be.
  gchar* made = g_dir_make_tmp("velmora-runtime-XXXXXX", nullptr);
  if (made == nullptr) return {};
  MadeFolder() = made;
  g_free(made);
  g_setenv("XDG_RUNTIME_DIR", MadeFolder().c_str(), TRUE);
  // exit() from a library (a lost display connection ends the program so)
  // passes no destructor of main's; this still removes the folder.
  static const bool registered = std::atexit(RemoveAtExit) == 0;
  (void)registered;
  return MadeFolder();
}

void RemovePrivateRuntimeFolder() {
  std::string& folder = MadeFolder();
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  folder.clear();
}

}  // namespace player
