#pragma once
// The playback's decisions that need no pipeline to make: what a buffering
// report leads to, what a state the pipeline reached shows to the viewer, and
// where a seek may go. Pure functions of plain values.
#include <cstdint>
#include <optional>

#include "player/playback/engine/playback_report.h"

namespace player {

// What a buffering report of the pipeline leads to.
struct BufferingStep {
  // A live source plays what arrives (waiting for a full buffer would only
  // stall it), and a stopped pipeline has nothing to fill: the report changes
  // nothing then.
  bool ignored = false;
  int percent = 0;          // the report within 0..100
  bool newPercent = false;  // differs from the last one taken
  bool filling = false;     // below 100: held in PAUSED until the buffer is full
  enum class Move { kNone, kPause, kPlay } move = Move::kNone;  // where to set the pipeline
};
// lastPercent is -1 before the first report of a run. The move is asked again
// on every report the viewer wants played: a state change under way may have
// taken the pipeline past the last request.
BufferingStep StepForBuffering(int reported, int lastPercent, bool livePipeline, bool stopped,
                               bool wantPlaying);

// What the pipeline reaching a state shows.
struct StateStep {
  // Playback goes on, or is only waiting for its buffer: the control bar
  // offers pause, not play.
  bool running = false;
  // The state the viewer is told, if any: paused to fill the buffer is no pause
  // of the viewer's, and states below PAUSED are told by whoever stopped.
  std::optional<PlaybackState> told;
};
StateStep StepForState(PlaybackState reached, bool filling, bool wantPlaying);

// A stream without a duration is shown as live: there is nowhere to seek to.
inline bool ShowsAsLive(int64_t durationNs) {
  return durationNs <= 0;
}

// Where a seek to requestedNs goes: within the stream's duration, or nowhere
// when the pipeline has not prerolled, the stream has no duration (live) or
// the pipeline says it cannot seek.
std::optional<int64_t> SeekTarget(int64_t requestedNs, bool prerolled, int64_t durationNs,
                                  bool seekable);

}  // namespace player
