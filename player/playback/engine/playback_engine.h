#pragma once
// The player's playback: one GStreamer playbin on the GLib main context, its
// bus, states, buffering and live streams, seeking, volume and mute, the
// audio and subtitle tracks, and what went wrong in words for the viewer.
// Whoever shows the pictures hands over the video sink; everything the engine
// sees is reported to its observer as plain values. No toolkit above GLib.
//
// A network channel that showed its picture and then drops for a reason that
// can heal (the server went away or failed, a live segment went missing, the
// live stream ended, no data came for a while) is opened again by itself, with
// a growing pause between attempts (window timers of the loop), near the live
// edge for a live stream and at its position for a clip; reasons that cannot
// heal stop it with their message.
#include <gst/gst.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/user/user.h"
#include "player/playback/engine/connection_check.h"
#include "player/playback/engine/output_watch.h"
#include "player/playback/engine/playback_report.h"

namespace player {

class PlaybackEngine {
 public:
  // Makes the pipeline (named `name`), with the audio sink of audio_sink.h.
  // Reports nothing yet: Available() says whether there is a pipeline at all.
  // The attempts and the output watch run on window timers of `loop`, which
  // must outlive the engine; the pipeline's bus is served by the thread's
  // default GLib main context.
  PlaybackEngine(PlaybackObserver& observer, const char* name, user::MessageLoop& loop);
  // Takes the pipeline to NULL and removes its bus watch and timers; reports nothing.
  ~PlaybackEngine();
  PlaybackEngine(const PlaybackEngine&) = delete;
  PlaybackEngine& operator=(const PlaybackEngine&) = delete;

  // False when GStreamer has no playbin: nothing plays, and the problem says so.
  bool Available() const { return pipeline_ != nullptr; }
  // The kUnavailable problem, for the owner to show.
  static PlaybackProblem UnavailableProblem();
  // The element the pictures go to; the engine takes a floating reference
  // (or sinks one). Hand it over before the first Open.
  void SetVideoSink(GstElement* sink);

  // Stops what plays (and any attempt to reopen it) and plays the address as
  // handed over (a URI or an absolute path), saying "Connecting to NAME…"
  // until its picture shows; name is the channel's name, empty for none. Text
  // that is no address reports kNoAddress and STOPPED.
  void Open(const std::string& address, const std::string& name = {});
  const std::string& Address() const { return address_; }
  // Something to play: a pipeline and an address it can open.
  bool Loaded() const { return pipeline_ != nullptr && !uri_.empty(); }

  // Plays what is loaded; while a dropped channel waits for its next attempt,
  // makes that attempt now.
  void Play();
  void Pause();  // only once prerolled
  void Stop();   // reports STOPPED; no attempt follows
  // kStopped, kPaused or kPlaying: where the pipeline is.
  PlaybackState State() const;

  // Seeks to the second within the stream (clamped to its duration); the
  // position it goes to, or nothing where it cannot seek: before the
  // pipeline prerolled, in a live stream, where the pipeline says it cannot.
  std::optional<double> SeekTo(double seconds);
  // Seconds, nothing where the pipeline answers none. While a seek is under
  // way the position is its target, so quick steps add up and none is lost.
  std::optional<double> Position() const;
  std::optional<double> Duration() const;
  // Shown as live: prerolled with no duration.
  bool Live() const { return live_; }

  // The video sink stretches the picture to its area, or keeps the picture's
  // own shape in it (the start).
  void SetPictureStretched(bool stretched);

  // 0..1.
  void SetVolume(double volume);
  double Volume() const { return volume_; }
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }

  const TrackList& Tracks() const { return tracks_; }
  // Makes the track of that index the one heard or shown; false for none such.
  // Subtitles are off until one is chosen; index -1 turns them off again.
  bool SelectTrack(TrackKind kind, int index);
  // Plug-ins the pipeline reported missing since the channel started.
  const std::vector<std::string>& MissingPlugins() const { return missing_; }

  // The attempt a dropped channel is at (1 for the first), 0 while it plays
  // or when nothing dropped.
  int ReconnectAttempt() const { return attempt_; }
  // A dropped channel waits for its next attempt.
  bool ReconnectPending() const { return retryArmed_; }
  // How long a server that took the connection may keep silent before the
  // run fails (15 s); a test may make it shorter.
  void SetAnswerTimeout(int seconds);

  // The pipeline, for inspection; owned by the engine, null when unavailable.
  GstElement* pipeline() const { return pipeline_; }

 private:
  static gboolean OnBusMessage(GstBus*, GstMessage* message, gpointer self);
  static gboolean OnPositionTick(gpointer self);
  static void OnSourceSetup(GstElement* playbin, GstElement* source, gpointer self);
  static void OnRetryTimer(user::HWND, user::UINT, user::UINT_PTR id, user::DWORD);
  static void OnWatchTimer(user::HWND, user::UINT, user::UINT_PTR id, user::DWORD);
  // The timers are known by the engine's address, so their callbacks find it.
  user::UINT_PTR TimerId() const { return reinterpret_cast<user::UINT_PTR>(this); }
  // From the streaming threads: a message to the bus has the list read on the main context.
  static void OnTracksChanged(GstElement* playbin, gpointer self);
  static void OnTrackTagsChanged(GstElement* playbin, gint stream, gpointer self);

  void OnStateChanged(GstState now);
  void OnError(GstMessage* message);
  void OnEnd();
  void OnBuffering(int percent);
  void OnPictureShown();
  // After the connection check (if any): try again, or stop with the message.
  void Decide(const ConnectResult& connect, bool fromSource, bool checked);
  void ReportFailure(const ConnectResult& connect);
  // The run dropped: the next attempt after its pause, the viewer told why.
  void ScheduleAttempt(const std::string& reason);
  void StartAttempt();
  void CancelAttempts();  // no attempt pending, the count back to 0
  void Tell(PlaybackState state);
  void WatchOutputs();
  void RememberPosition();  // where a clip that drops goes on from
  void ShowSubtitles(bool shown);
  void ReportProblem(PlaybackProblem::Kind kind, std::string text);
  void UpdateTimes();
  void UpdateTracks();
  void StartPositionTimer();
  void StopPositionTimer();
  void ResetToStopped();  // pipeline to NULL, timer off, nothing pending; reports OnAtRest
  bool QuerySeekable() const;

  PlaybackObserver& observer_;
  user::MessageLoop& loop_;
  user::HWND retryWindow_;  // the attempts' timer
  user::HWND watchWindow_;  // the output watch's timer
  GstElement* pipeline_ = nullptr;
  guint busWatch_ = 0;
  guint positionTimer_ = 0;
  std::string address_;  // as handed over, for the messages
  std::string name_;     // the channel's name, empty for none
  std::string uri_;      // what playbin plays, empty when the hand-off held no address
  double volume_ = 1.0;
  bool muted_ = false;
  GstState state_ = GST_STATE_NULL;
  // A flushing seek under way (until the pipeline is done with it): its target
  // and the duration it was clamped to; -1 when none.
  gint64 seekTarget_ = -1;
  gint64 seekDuration_ = 0;

  ConnectionCheck connectCheck_;
  PipelineError failure_;             // the error being explained
  std::vector<std::string> missing_;  // plug-ins reported missing since the channel started
  bool wantPlaying_ = false;          // the viewer asked for play (buffering pauses underneath)
  bool filling_ = false;              // paused until the buffer fills
  bool livePipeline_ = false;         // a live source: buffering does not pause it
  int bufferingPercent_ = -1;
  bool live_ = false;  // no duration: shown as live
  TrackList tracks_;

  // The channel since it was opened, across its attempts.
  bool played_ = false;                             // showed its picture
  bool channelLive_ = false;                        // showed as live
  int attempt_ = 0;                                 // the attempt under way or pending, 0 when none
  bool retryArmed_ = false;                         // the next attempt waits on its timer
  std::optional<PlaybackState> told_;               // the state the viewer was told last
  gint64 resumeAtNs_ = -1;                          // a clip that dropped goes on from here
  gint64 lastPositionNs_ = 0, lastDurationNs_ = 0;  // as last reported
  // The run under way.
  bool pictured_ = false;  // its picture shows
  gint64 runStartUs_ = 0;  // monotonic time the run began
  int answerSeconds_ = 15;
  bool subtitlesChosen_ = false;  // the viewer asked for a subtitle track on this channel
  OutputWatch outputs_;
  bool watching_ = false;          // the output watch's timer is armed
  uint64_t outputsSeen_ = 0;       // the output count at the last sign of data
  gint64 watchedPositionNs_ = -1;  // a clip's position at the watch's last look
  user::DWORD lastDataTick_ = 0;
};

}  // namespace player
