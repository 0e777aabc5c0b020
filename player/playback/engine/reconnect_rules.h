#pragma once
// When a channel that dropped is tried again, and when not: a failure that can
// heal (the server went away, answered 5xx, a live stream lost a segment or
// ended, no data came) is tried again with a growing pause; one that cannot
// (a login, a refusal, the channel's own address gone, a format or plug-in we
// lack) stops with its message. Pure functions of plain values.
#include "player/playback/engine/playback_problem.h"

namespace player {

// What is known of a failed run of a channel.
struct FailedRun {
  PipelineError error;
  ConnectResult connect;    // the connection check's outcome, kNotTried without one
  bool network = false;     // the channel's address is a network one
  bool played = false;      // the channel showed its picture since it was opened
  bool live = false;        // the channel showed as live since it was opened
  bool fromSource = false;  // the error came from the element reading the channel's address
};

// Whether the run's failure is one to try again. A channel that never played
// is not: a first failure says why and waits for the viewer.
bool FailureHeals(const FailedRun& run);
// Whether the end of the stream is a drop rather than the end: a live network
// stream does not end of itself.
bool EndHeals(bool network, bool live);

// The pause before attempt n (1, 2, ...): 1, 2, 4, 8 s, then 15 s each.
int ReconnectDelaySeconds(int attempt);

// No data at the outputs for this long while the viewer wants the channel
// played is a drop, even with the connection still open.
inline constexpr int kNoDataSeconds = 10;

}  // namespace player
