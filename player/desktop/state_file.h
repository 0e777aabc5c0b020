#pragma once
// The one file the player writes: its memory of the viewer (ViewerState), at
// $XDG_STATE_HOME/velmora/state. Reading never fails the player: a file that
// cannot be used is reported once and replaced by the next save.
#include <string>

#include "player/desktop/viewer_state.h"

namespace player {

class StateFile {
 public:
  explicit StateFile(std::string path);
  // $XDG_STATE_HOME/velmora/state (by default ~/.local/state/velmora/state).
  static std::string DefaultPath();

  // A missing file gives an empty state, silently. A file that is bigger than
  // kMaxStateBytes, not a regular file, unreadable, damaged or foreign gives
  // what could be read of it (often nothing) and one line on standard error.
  ViewerState Load();
  // Replaces the file whole or not at all: the folder is made (0700) when
  // missing, the text written to a temporary file beside it (0600), flushed to
  // disk and renamed over the old one. False, with one line on standard
  // error, when it cannot be done.
  bool Save(const ViewerState& state);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace player
