/*
 * Maps each playback state to a fixed upper-case string literal, which the caller must not free.
 */
#include "player/playback/engine/playback_report.h"

namespace player {

const char* StateName(PlaybackState state) {
  switch (state) {
    case PlaybackState::kPlaying:
      return "PLAYING";
    case PlaybackState::kPaused:
      return "PAUSED";
    case PlaybackState::kError:
      return "ERROR";
    case PlaybackState::kEnded:
      return "ENDED";
    case PlaybackState::kReconnecting:
      return "RECONNECTING";
    case PlaybackState::kStopped:
      break;
  }
  // Reached for kStopped, and for a value outside the enumerators.
  return "STOPPED";
}

}  // namespace player
