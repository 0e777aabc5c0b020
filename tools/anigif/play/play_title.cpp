/*
 * Builds the window title from the file name, adding the frame position when count is positive.
 */
#include "tools/anigif/play/play_title.h"

namespace anigif_play {

std::string PlayTitle(const std::string& file, int32_t frame, int32_t count) {
  std::string title = "anigif play: " + file;
  if (count > 0) {
    title += " (frame " + std::to_string(frame) + " of " + std::to_string(count) + ")";
  }
  return title;
}

}  // namespace anigif_play
