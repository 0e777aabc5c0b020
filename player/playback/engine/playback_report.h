#pragma once
// What the playback engine tells its observer, as plain values: the states a
// viewer knows, what went wrong (or came to its end) in words for the person
// watching, the times, and the stream's audio and subtitle tracks.
#include <string>
#include <vector>

#include "player/playback/engine/playback_problem.h"

namespace player {

enum class PlaybackState {
  kStopped,
  kPaused,
  kPlaying,
  kError,         // the run failed; a problem says why
  kEnded,         // a clip or stream came to its end; Play starts it again
  kReconnecting,  // the channel dropped and is being opened again
};
// "STOPPED", "PAUSED", "PLAYING", "ERROR", "ENDED", "RECONNECTING".
const char* StateName(PlaybackState state);

// What the player area says about the run.
struct PlaybackProblem {
  enum class Kind {
    kUnavailable,         // no playbin: nothing can be played at all
    kNoAddress,           // the text handed over is no address the player can open
    kCheckingConnection,  // failed; a connection check finds out why, kFailed follows
    kFailed,              // failed, and why
    kEnded,               // a clip ended, or a live stream stopped
    kConnecting,          // from the hand-off to the first picture
    kReconnecting,        // the channel dropped: waiting for an attempt, or making it
  };
  Kind kind = Kind::kFailed;
  int attempt = 0;        // kReconnecting: the attempt waited for or under way
  int retrySeconds = 0;   // kReconnecting: the pause before it, 0 once it is under way
  std::string text;       // the words shown, exactly
  PipelineError error;    // what the pipeline said (kCheckingConnection, kFailed)
  ConnectResult connect;  // the connection check's outcome, kNotTried without one
};

enum class TrackKind { kAudio, kSubtitle };

// One audio or subtitle stream of what plays, with what its tags say of it.
struct Track {
  int index = 0;         // its number among the tracks of its kind
  std::string language;  // ISO code ("en"), empty when untagged
  std::string title;     // empty when untagged
  std::string codec;     // the framework's name for its format, empty when untagged
  bool operator==(const Track&) const = default;
};

struct TrackList {
  std::vector<Track> audio;
  std::vector<Track> subtitles;
  int currentAudio = -1;     // the index playing, -1 for none
  int currentSubtitle = -1;  // -1 also while subtitles are off (the start)
  bool operator==(const TrackList&) const = default;
};

// Sees what the engine does. Calls come from the GLib main context the engine
// runs on (or from inside the engine's own methods); an observer may call the
// engine back, but must not destroy it from inside a call.
class PlaybackObserver {
 public:
  // A state the viewer is told: PLAYING and PAUSED as the pipeline reaches
  // them (not the pause that fills the buffer), STOPPED on Stop and on a
  // hand-off with no address, ERROR and ENDED, RECONNECTING once a channel
  // drops (not again for each attempt).
  virtual void OnState(PlaybackState state) = 0;
  // Whether playback goes on (playing, or paused only to fill the buffer).
  virtual void OnRunning(bool running) = 0;
  // The run is over or never began: nothing plays, no times, no buffering.
  virtual void OnAtRest() = 0;
  // Each new buffering percentage (0..100) of a stream that buffers.
  virtual void OnBuffering(int percent) = 0;
  // The stream shows as live (it has no duration), once a run.
  virtual void OnLive() = 0;
  // Position and duration in seconds of a stream with a duration, while it
  // plays and whenever they change.
  virtual void OnTimes(double position, double duration) = 0;
  virtual void OnProblem(const PlaybackProblem& problem) = 0;
  // The tracks, whenever the list or the current choice changes.
  virtual void OnTracks(const TrackList& tracks) = 0;
  // The run's first picture (or sound) is there: whatever was said about
  // connecting is over.
  virtual void OnPictureShown() = 0;

 protected:
  ~PlaybackObserver() = default;
};

}  // namespace player
