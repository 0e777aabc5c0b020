/*
 * Turns buffering reports, reached states and seek requests into plain decisions; nothing is
 * remembered here, so the caller keeps the last percentage and carries out the move.
 */
#include "player/playback/engine/playback_rules.h"

#include <algorithm>

namespace player {

BufferingStep StepForBuffering(int reported, int lastPercent, bool livePipeline, bool stopped,
                               bool wantPlaying) {
  BufferingStep step;
  if (livePipeline || stopped) {
    step.ignored = true;
    return step;
  }
  // With the viewer wanting play, 40 after 35 is new, filling and kPause, and 100 is kPlay;
  // otherwise the move stays kNone.
  step.percent = std::clamp(reported, 0, 100);
  step.newPercent = step.percent != lastPercent;
  step.filling = step.percent < 100;
  if (wantPlaying)
    step.move = step.filling ? BufferingStep::Move::kPause : BufferingStep::Move::kPlay;
  return step;
}

StateStep StepForState(PlaybackState reached, bool filling, bool wantPlaying) {
  const bool waiting = filling && wantPlaying;
  StateStep step;
  step.running = reached == PlaybackState::kPlaying || waiting;
  if (reached == PlaybackState::kPlaying || (reached == PlaybackState::kPaused && !waiting)) {
    step.told = reached;
  }
  return step;
}

std::optional<int64_t> SeekTarget(int64_t requestedNs, bool prerolled, int64_t durationNs,
                                  bool seekable) {
  // Past this check durationNs is above 0, so the clamp's bounds are in order.
  if (!prerolled || ShowsAsLive(durationNs) || !seekable) return std::nullopt;
  return std::clamp<int64_t>(requestedNs, 0, durationNs);
}

}  // namespace player
