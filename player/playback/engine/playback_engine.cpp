#include "player/playback/engine/playback_engine.h"

#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <cmath>

#include "player/playback/engine/audio_sink.h"
#include "player/playback/engine/pipeline_messages.h"
#include "player/playback/engine/playback_address.h"
#include "player/playback/engine/playback_rules.h"
#include "player/playback/engine/reconnect_rules.h"
#include "player/playback/engine/track_list.h"

namespace player {

namespace {
constexpr guint kPositionIntervalMs = 500;
constexpr int kConnectCheckSeconds = 10;
constexpr user::UINT kWatchIntervalMs = 1000;
// Posted from the streaming threads when playbin's streams change, so that the
// track list is read on the main context.
constexpr const char* kTracksChanged = "velmora-tracks-changed";

PlaybackState Reached(GstState state) {
  switch (state) {
    case GST_STATE_PLAYING:
      return PlaybackState::kPlaying;
    case GST_STATE_PAUSED:
      return PlaybackState::kPaused;
    default:
      return PlaybackState::kStopped;
  }
}

double Seconds(gint64 ns) {
  return static_cast<double>(ns) / GST_SECOND;
}
}  // namespace

PlaybackProblem PlaybackEngine::UnavailableProblem() {
  PlaybackProblem problem;
  problem.kind = PlaybackProblem::Kind::kUnavailable;
  problem.text = "Media playback is not available: GStreamer's playbin is missing.";
  return problem;
}

PlaybackEngine::PlaybackEngine(PlaybackObserver& observer, const char* name,
                               user::MessageLoop& loop)
    : observer_(observer),
      loop_(loop),
      retryWindow_(user::CreateWindowHandle(loop)),
      watchWindow_(user::CreateWindowHandle(loop)) {
  gst_pb_utils_init();  // names of missing plug-ins
  pipeline_ = gst_element_factory_make("playbin", name);
  if (pipeline_ == nullptr) return;
  gst_object_ref_sink(pipeline_);
  if (GstElement* audio = MakeAudioSink()) {
    outputs_.Watch(audio);
    g_object_set(pipeline_, "audio-sink", audio, nullptr);
  }
  g_signal_connect(pipeline_, "source-setup", G_CALLBACK(&PlaybackEngine::OnSourceSetup), this);
  for (const char* signal : {"audio-changed", "text-changed"}) {
    g_signal_connect(pipeline_, signal, G_CALLBACK(&PlaybackEngine::OnTracksChanged), this);
  }
  for (const char* signal : {"audio-tags-changed", "text-tags-changed"}) {
    g_signal_connect(pipeline_, signal, G_CALLBACK(&PlaybackEngine::OnTrackTagsChanged), this);
  }
  GstBus* bus = gst_element_get_bus(pipeline_);
  busWatch_ = gst_bus_add_watch(bus, &PlaybackEngine::OnBusMessage, this);
  gst_object_unref(bus);
  SetVolume(volume_);
}

PlaybackEngine::~PlaybackEngine() {
  StopPositionTimer();
  connectCheck_.Cancel();
  user::DestroyWindowHandle(retryWindow_);  // and their timers
  user::DestroyWindowHandle(watchWindow_);
  if (pipeline_ == nullptr) return;
  // NULL first: no streaming thread is left to call us once the handlers go.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  g_signal_handlers_disconnect_by_data(pipeline_, this);
  if (busWatch_ != 0) g_source_remove(busWatch_);
  gst_object_unref(pipeline_);
}

void PlaybackEngine::SetVideoSink(GstElement* sink) {
  if (sink == nullptr) return;
  if (pipeline_ == nullptr) {
    gst_object_unref(gst_object_ref_sink(sink));
    return;
  }
  outputs_.Watch(sink);
  g_object_set(pipeline_, "video-sink", sink, nullptr);
}

void PlaybackEngine::SetPictureStretched(bool stretched) {
  if (pipeline_ == nullptr) return;
  GstElement* sink = nullptr;
  g_object_get(pipeline_, "video-sink", &sink, nullptr);
  if (sink == nullptr) return;
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "force-aspect-ratio") != nullptr) {
    g_object_set(sink, "force-aspect-ratio", stretched ? FALSE : TRUE, nullptr);
  }
  gst_object_unref(sink);
}

void PlaybackEngine::SetAnswerTimeout(int seconds) {
  answerSeconds_ = std::max(seconds, 1);
}

void PlaybackEngine::OnSourceSetup(GstElement*, GstElement* source, gpointer data) {
  // The server's silence is timed by the source; it is told the same time the
  // message will give.
  auto* self = static_cast<PlaybackEngine*>(data);
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "timeout") != nullptr) {
    g_object_set(source, "timeout", static_cast<guint>(self->answerSeconds_), nullptr);
  }
}

void PlaybackEngine::Open(const std::string& address, const std::string& name) {
  address_ = address;
  name_ = name;
  if (pipeline_ == nullptr) return;
  ResetToStopped();
  CancelAttempts();
  played_ = channelLive_ = false;
  told_.reset();
  resumeAtNs_ = -1;
  lastPositionNs_ = lastDurationNs_ = 0;
  missing_.clear();
  const std::string uri = ToPlaybackUri(address);
  uri_ = CanOpen(uri) ? uri : std::string();
  if (uri_.empty()) {
    // Whatever text is handed over is taken; one that is no address says so.
    ReportProblem(PlaybackProblem::Kind::kNoAddress, DescribeNoAddress(address));
    Tell(PlaybackState::kStopped);
    return;
  }
  g_object_set(pipeline_, "uri", uri_.c_str(), nullptr);
  // Subtitles are drawn only once chosen. Their chain must still be built as
  // the pipeline prerolls (playbin links no subtitles that start switched
  // off), so they are switched off only then.
  subtitlesChosen_ = false;
  ShowSubtitles(true);
  ReportProblem(PlaybackProblem::Kind::kConnecting, DescribeConnecting(name_, address_));
  Play();
}

void PlaybackEngine::Play() {
  if (!Loaded()) return;
  connectCheck_.Cancel();
  if (retryArmed_) {
    // The viewer would rather not wait for the pause to end.
    user::KillTimer(retryWindow_, TimerId());
    retryArmed_ = false;
  }
  if (state_ == GST_STATE_NULL) {
    missing_.clear();
    pictured_ = false;
    runStartUs_ = g_get_monotonic_time();
  }
  wantPlaying_ = true;
  WatchOutputs();
  const GstStateChangeReturn change = gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  if (change == GST_STATE_CHANGE_FAILURE) {
    // The bus carries the reason; it is reported when the error message arrives.
    observer_.OnRunning(false);
  }
  if (change == GST_STATE_CHANGE_NO_PREROLL) livePipeline_ = true;
}

void PlaybackEngine::Pause() {
  if (pipeline_ == nullptr || state_ < GST_STATE_PAUSED) return;
  wantPlaying_ = false;
  gst_element_set_state(pipeline_, GST_STATE_PAUSED);
}

void PlaybackEngine::Stop() {
  if (pipeline_ == nullptr) return;
  ResetToStopped();
  CancelAttempts();
  Tell(PlaybackState::kStopped);
}

void PlaybackEngine::Tell(PlaybackState state) {
  // Each attempt of a dropped channel is said in its message, not as a state.
  if (state == PlaybackState::kReconnecting && told_ == state) return;
  told_ = state;
  observer_.OnState(state);
}

PlaybackState PlaybackEngine::State() const {
  return Reached(state_);
}

void PlaybackEngine::ResetToStopped() {
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  seekTarget_ = -1;
  // What the stopped run still had to say (a second error after the first one,
  // an end) no longer applies.
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_set_flushing(bus, TRUE);
  gst_bus_set_flushing(bus, FALSE);
  gst_object_unref(bus);
  state_ = GST_STATE_NULL;
  StopPositionTimer();
  connectCheck_.Cancel();
  if (watching_) user::KillTimer(watchWindow_, TimerId());
  watching_ = false;
  wantPlaying_ = filling_ = livePipeline_ = live_ = pictured_ = false;
  bufferingPercent_ = -1;
  observer_.OnAtRest();
  if (tracks_ != TrackList{}) {
    tracks_ = {};
    observer_.OnTracks(tracks_);
  }
}

bool PlaybackEngine::QuerySeekable() const {
  GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
  gboolean seekable = FALSE;
  if (gst_element_query(pipeline_, query)) {
    gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
  }
  gst_query_unref(query);
  return seekable != FALSE;
}

std::optional<double> PlaybackEngine::SeekTo(double seconds) {
  if (pipeline_ == nullptr) return std::nullopt;
  const bool prerolled = state_ >= GST_STATE_PAUSED;
  // A seek under way was allowed with the duration it recorded: the pipeline
  // answers neither question until it is done.
  gint64 duration = seekDuration_;
  bool seekable = true;
  if (prerolled && seekTarget_ < 0) {
    if (!gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration)) duration = 0;
    seekable = !ShowsAsLive(duration) && QuerySeekable();
  }
  const std::optional<int64_t> target =
      SeekTarget(std::llround(seconds * GST_SECOND), prerolled, duration, seekable);
  if (!target) return std::nullopt;
  if (!gst_element_seek_simple(
          pipeline_, GST_FORMAT_TIME,
          static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), *target)) {
    return std::nullopt;
  }
  seekTarget_ = *target;
  seekDuration_ = duration;
  if (prerolled && duration > 0) {
    // Paused, no position report would follow until playing again.
    lastPositionNs_ = *target;
    observer_.OnTimes(Seconds(*target), Seconds(duration));
  }
  return Seconds(*target);
}

std::optional<double> PlaybackEngine::Position() const {
  if (pipeline_ == nullptr || state_ < GST_STATE_PAUSED) return std::nullopt;
  if (seekTarget_ >= 0) return Seconds(seekTarget_);
  gint64 position = 0;
  if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position)) return std::nullopt;
  return Seconds(position);
}

std::optional<double> PlaybackEngine::Duration() const {
  gint64 duration = 0;
  if (pipeline_ == nullptr || state_ < GST_STATE_PAUSED ||
      !gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration)) {
    return std::nullopt;
  }
  return Seconds(duration);
}

void PlaybackEngine::SetVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  if (pipeline_ != nullptr) g_object_set(pipeline_, "volume", volume_, nullptr);
}

void PlaybackEngine::SetMuted(bool muted) {
  muted_ = muted;
  if (pipeline_ != nullptr) g_object_set(pipeline_, "mute", muted_ ? TRUE : FALSE, nullptr);
}

bool PlaybackEngine::SelectTrack(TrackKind kind, int index) {
  const auto& tracks = kind == TrackKind::kAudio ? tracks_.audio : tracks_.subtitles;
  if (pipeline_ == nullptr) return false;
  if (kind == TrackKind::kSubtitle && index == -1) {
    subtitlesChosen_ = false;
    ShowSubtitles(false);
    UpdateTracks();
    return true;
  }
  if (index < 0 || index >= static_cast<int>(tracks.size())) return false;
  if (kind == TrackKind::kSubtitle) {
    subtitlesChosen_ = true;
    ShowSubtitles(true);
  }
  g_object_set(pipeline_, kind == TrackKind::kAudio ? "current-audio" : "current-text", index,
               nullptr);
  UpdateTracks();
  return true;
}

void PlaybackEngine::ShowSubtitles(bool shown) {
  // playbin's "text" flag: subtitles are read and drawn only with it.
  constexpr guint kTextFlag = 1u << 2;
  guint flags = 0;
  g_object_get(pipeline_, "flags", &flags, nullptr);
  flags = shown ? (flags | kTextFlag) : (flags & ~kTextFlag);
  g_object_set(pipeline_, "flags", flags, nullptr);
}

void PlaybackEngine::ReportProblem(PlaybackProblem::Kind kind, std::string text) {
  PlaybackProblem problem;
  problem.kind = kind;
  problem.text = std::move(text);
  observer_.OnProblem(problem);
}

gboolean PlaybackEngine::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* self = static_cast<PlaybackEngine*>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
      self->OnError(message);
      break;
    case GST_MESSAGE_EOS:
      self->OnEnd();
      break;
    case GST_MESSAGE_BUFFERING: {
      gint percent = 100;
      gst_message_parse_buffering(message, &percent);
      self->OnBuffering(percent);
      break;
    }

    case GST_MESSAGE_ELEMENT:
      if (auto missing = MissingPluginOf(message);
          missing && std::find(self->missing_.begin(), self->missing_.end(), *missing) ==
                         self->missing_.end()) {
        self->missing_.push_back(*missing);
      }
      break;
    case GST_MESSAGE_APPLICATION:
      if (gst_message_has_name(message, kTracksChanged)) self->UpdateTracks();
      break;
    case GST_MESSAGE_STATE_CHANGED: {
      if (GST_MESSAGE_SRC(message) != GST_OBJECT(self->pipeline_)) break;
      GstState old = GST_STATE_NULL, now = GST_STATE_NULL;
      gst_message_parse_state_changed(message, &old, &now, nullptr);
      if (now != old) self->OnStateChanged(now);
      break;
    }
    case GST_MESSAGE_ASYNC_DONE:
      self->seekTarget_ = -1;  // a seek (or the first preroll) is done
      if (self->resumeAtNs_ >= 0 && self->pictured_) {
        // A clip that dropped goes on where it was, once prerolled (a seek
        // made before this message would be taken for done by it).
        const gint64 at = self->resumeAtNs_;
        self->resumeAtNs_ = -1;
        self->SeekTo(Seconds(at));
      }
      break;
    case GST_MESSAGE_DURATION_CHANGED:
      self->UpdateTimes();
      break;
    default:
      // Warnings among them: a machine without a sound device plays silently.
      break;
  }
  return G_SOURCE_CONTINUE;
}

void PlaybackEngine::OnStateChanged(GstState now) {
  state_ = now;
  if (now < GST_STATE_PAUSED) seekTarget_ = -1;
  const StateStep step = StepForState(Reached(now), filling_, wantPlaying_);
  observer_.OnRunning(step.running);
  if (now == GST_STATE_PLAYING) {
    StartPositionTimer();
  } else {
    StopPositionTimer();
  }
  UpdateTimes();
  if (now >= GST_STATE_PAUSED && !pictured_) OnPictureShown();
  if (step.told) Tell(*step.told);
}

void PlaybackEngine::OnPictureShown() {
  // Prerolled: the first picture is in the sink (the first sound in its queue).
  pictured_ = played_ = true;
  attempt_ = 0;
  if (!subtitlesChosen_) ShowSubtitles(false);
  observer_.OnPictureShown();
}

void PlaybackEngine::UpdateTimes() {
  if (pipeline_ == nullptr || state_ < GST_STATE_PAUSED) return;
  gint64 position = 0, duration = 0;
  if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position)) position = 0;
  if (!gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration)) duration = 0;
  if (ShowsAsLive(duration)) {
    if (!live_) {
      live_ = channelLive_ = true;
      observer_.OnLive();
    }
    return;
  }
  live_ = false;
  if (seekTarget_ >= 0) position = seekTarget_;  // the pipeline answers the old place meanwhile
  lastPositionNs_ = position;
  lastDurationNs_ = duration;
  observer_.OnTimes(Seconds(position), Seconds(duration));
}

void PlaybackEngine::UpdateTracks() {
  TrackList now = ReadTrackList(pipeline_);
  // Before the preroll the subtitles' flag is on for their chain's sake.
  if (!subtitlesChosen_) now.currentSubtitle = -1;
  if (now == tracks_) return;
  tracks_ = std::move(now);
  observer_.OnTracks(tracks_);
}

void PlaybackEngine::OnTracksChanged(GstElement* playbin, gpointer) {
  gst_element_post_message(
      playbin,
      gst_message_new_application(GST_OBJECT(playbin), gst_structure_new_empty(kTracksChanged)));
}

void PlaybackEngine::OnTrackTagsChanged(GstElement* playbin, gint, gpointer self) {
  OnTracksChanged(playbin, self);
}

void PlaybackEngine::OnError(GstMessage* message) {
  PipelineError failure = ReadPipelineError(message);
  failure.missing = missing_;
  GstElement* source = nullptr;
  g_object_get(pipeline_, "source", &source, nullptr);
  const bool fromSource = source != nullptr && GST_MESSAGE_SRC(message) == GST_OBJECT(source);
  if (source != nullptr) gst_object_unref(source);
  if (!pictured_ && g_get_monotonic_time() - runStartUs_ >=
                        (answerSeconds_ * G_GINT64_CONSTANT(1000000)) - 500000) {
    // Failed after the source's whole wait with nothing shown: if the server
    // took the connection, it never answered.
    failure.unansweredSeconds = answerSeconds_;
  }
  RememberPosition();
  ResetToStopped();
  failure_ = std::move(failure);
  if (NeedsConnectCheck(failure_, uri_)) {
    // The framework says only that its stream failed: find out why first.
    // A server that never answered the source will not answer the question either.
    const bool started = connectCheck_.Start(
        uri_, ConnectCheckPort(uri_), kConnectCheckSeconds, failure_.unansweredSeconds == 0,
        [this, fromSource](const ConnectResult& r) { Decide(r, fromSource, true); });
    if (started) {
      PlaybackProblem checking;
      checking.kind = PlaybackProblem::Kind::kCheckingConnection;
      checking.text =
          played_ ? "Connection lost: checking the connection to the server\u2026"
                  : "Cannot play " + address_ + ": checking the connection to the server...";
      checking.error = failure_;
      observer_.OnProblem(checking);
      Tell(played_ ? PlaybackState::kReconnecting : PlaybackState::kError);
      return;
    }
  }
  Decide({}, fromSource, false);
}

void PlaybackEngine::Decide(const ConnectResult& connect, bool fromSource, bool checked) {
  const FailedRun run{
      .error = failure_,
      .connect = connect,
      .network = IsNetworkAddress(uri_),
      .played = played_,
      .live = channelLive_,
      .fromSource = fromSource,
  };
  if (FailureHeals(run)) {
    ScheduleAttempt(DescribeFailureReason(address_, run.network, failure_, connect));
    return;
  }
  CancelAttempts();
  ReportFailure(connect);
  // The check began by telling ERROR already, unless the channel had played.
  if (!checked || told_ != PlaybackState::kError) Tell(PlaybackState::kError);
}

void PlaybackEngine::ReportFailure(const ConnectResult& connect) {
  PlaybackProblem problem;
  problem.kind = PlaybackProblem::Kind::kFailed;
  problem.text = DescribePlaybackError(address_, IsNetworkAddress(uri_), failure_, connect);
  problem.error = failure_;
  problem.connect = connect;
  observer_.OnProblem(problem);
}

void PlaybackEngine::RememberPosition() {
  if (pictured_ && !live_ && lastDurationNs_ > 0) resumeAtNs_ = lastPositionNs_;
}

void PlaybackEngine::ScheduleAttempt(const std::string& reason) {
  ++attempt_;
  const int seconds = ReconnectDelaySeconds(attempt_);
  PlaybackProblem waiting;
  waiting.kind = PlaybackProblem::Kind::kReconnecting;
  waiting.text = DescribeReconnectWait(reason, seconds, attempt_);
  waiting.attempt = attempt_;
  waiting.retrySeconds = seconds;
  waiting.error = failure_;
  observer_.OnProblem(waiting);
  Tell(PlaybackState::kReconnecting);
  user::SetTimer(retryWindow_, TimerId(), static_cast<user::UINT>(seconds) * 1000, &OnRetryTimer);
  retryArmed_ = true;
}

void PlaybackEngine::OnRetryTimer(user::HWND window, user::UINT, user::UINT_PTR id, user::DWORD) {
  user::KillTimer(window, id);  // timers repeat: one attempt each
  auto* self = reinterpret_cast<PlaybackEngine*>(id);
  self->retryArmed_ = false;
  self->StartAttempt();
}

void PlaybackEngine::StartAttempt() {
  PlaybackProblem attempting;
  attempting.kind = PlaybackProblem::Kind::kReconnecting;
  attempting.text = DescribeReconnecting(attempt_);
  attempting.attempt = attempt_;
  observer_.OnProblem(attempting);
  // From NULL the playbin builds its source and decoders afresh: a live
  // stream starts again near its live edge.
  Play();
}

void PlaybackEngine::CancelAttempts() {
  if (retryArmed_) user::KillTimer(retryWindow_, TimerId());
  retryArmed_ = false;
  attempt_ = 0;
}

void PlaybackEngine::WatchOutputs() {
  outputsSeen_ = outputs_.Count();
  lastDataTick_ = loop_.TickCount();
  if (!watching_) user::SetTimer(watchWindow_, TimerId(), kWatchIntervalMs, &OnWatchTimer);
  watching_ = true;
}

void PlaybackEngine::OnWatchTimer(user::HWND, user::UINT, user::UINT_PTR id, user::DWORD) {
  auto* self = reinterpret_cast<PlaybackEngine*>(id);
  const uint64_t seen = self->outputs_.Count();
  const user::DWORD now = self->loop_.TickCount();
  // A clip's position that moves is no silence either: past the end of its
  // picture and sound a subtitle track may run on with nothing to show.
  gint64 position = -1;
  if (!self->live_ && self->pipeline_ != nullptr &&
      !gst_element_query_position(self->pipeline_, GST_FORMAT_TIME, &position)) {
    position = -1;
  }
  const bool moved = position >= 0 && position != self->watchedPositionNs_;
  self->watchedPositionNs_ = position;
  // Only a channel that played, wanted played, can go silent: a first
  // connection is timed by its source, a pause has nothing to deliver.
  if (seen != self->outputsSeen_ || moved || !self->wantPlaying_ || !self->played_) {
    self->outputsSeen_ = seen;
    self->lastDataTick_ = now;
    return;
  }
  if (now - self->lastDataTick_ < static_cast<user::DWORD>(kNoDataSeconds) * 1000) return;
  self->RememberPosition();
  self->ResetToStopped();
  self->failure_ = {};
  self->ScheduleAttempt("no data came for " + std::to_string(kNoDataSeconds) + " s");
}

void PlaybackEngine::OnEnd() {
  if (played_ && EndHeals(IsNetworkAddress(uri_), channelLive_)) {
    ResetToStopped();
    failure_ = {};
    ScheduleAttempt("the stream stopped");
    return;
  }
  const bool live = live_;
  // Where the clip ended: the counter keeps it.
  gint64 position = -1, duration = 0;
  if (!live && gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0 &&
      !gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position)) {
    position = -1;
  }
  if (duration <= 0) {
    position = lastPositionNs_;
    duration = lastDurationNs_;
  }
  if (position < 0) position = std::max(lastPositionNs_, gint64{0});
  ResetToStopped();
  CancelAttempts();
  ReportProblem(PlaybackProblem::Kind::kEnded, DescribeEnd(address_, live));
  if (!live && duration > 0) {
    observer_.OnTimes(Seconds(std::min(position, duration)), Seconds(duration));
  }
  Tell(PlaybackState::kEnded);
}

void PlaybackEngine::OnBuffering(int percent) {
  const BufferingStep step = StepForBuffering(percent, bufferingPercent_, livePipeline_,
                                              state_ == GST_STATE_NULL, wantPlaying_);
  if (step.ignored) return;
  if (step.newPercent) {
    // A buffer that fills is data arriving, though none reaches the outputs yet.
    outputsSeen_ = outputs_.Count();
    lastDataTick_ = loop_.TickCount();
    bufferingPercent_ = step.percent;
    observer_.OnBuffering(step.percent);
  }
  filling_ = step.filling;
  if (step.move != BufferingStep::Move::kNone) {
    gst_element_set_state(
        pipeline_, step.move == BufferingStep::Move::kPause ? GST_STATE_PAUSED : GST_STATE_PLAYING);
  }
}

void PlaybackEngine::StartPositionTimer() {
  if (positionTimer_ == 0) {
    positionTimer_ = g_timeout_add(kPositionIntervalMs, &PlaybackEngine::OnPositionTick, this);
  }
}

void PlaybackEngine::StopPositionTimer() {
  if (positionTimer_ != 0) g_source_remove(positionTimer_);
  positionTimer_ = 0;
}

gboolean PlaybackEngine::OnPositionTick(gpointer data) {
  static_cast<PlaybackEngine*>(data)->UpdateTimes();
  return G_SOURCE_CONTINUE;
}

}  // namespace player
