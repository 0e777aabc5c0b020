#pragma once
// The player's private runtime folder. Without XDG_RUNTIME_DIR (a login over
// ssh, a container, a minimal session) GLib falls back to the user's cache
// folder, and the web view's sandbox leaves a folder there on every run. The
// player then makes a runtime folder of its own in the temporary folder, points
// XDG_RUNTIME_DIR at it for itself and its helper processes, and removes it
// again whenever it ends. A runtime folder the session provides is left alone.
#include <string>

namespace player {

// Makes the folder when XDG_RUNTIME_DIR is unset or empty; returns the folder
// made, or "" when none was needed or it could not be made (the player then
// runs as before). Call it before anything asks GLib for the runtime folder.
std::string MakePrivateRuntimeFolder();

// Removes the folder MakePrivateRuntimeFolder made, with all it holds. Does
// nothing when there is none or it was removed already; safe to call right
// before the process ends at once.
void RemovePrivateRuntimeFolder();

// Removes the folder when it goes out of scope.
struct PrivateRuntimeFolderOwner {
  PrivateRuntimeFolderOwner() = default;
  ~PrivateRuntimeFolderOwner() { RemovePrivateRuntimeFolder(); }
  PrivateRuntimeFolderOwner(const PrivateRuntimeFolderOwner&) = delete;
  PrivateRuntimeFolderOwner& operator=(const PrivateRuntimeFolderOwner&) = delete;
};

}  // namespace player
