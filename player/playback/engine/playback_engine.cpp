#include "player/playback/engine/playback_engine.h"

#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <cmath>

#include "player/playback/engine/audio_sink.h"
#include "player/playback/engine/pipeline_messages.h"
#include "player/playback/engine/playback_address.h"
#include "player/playback/engine/playback_rules.h"
#include "player/playback/engine/track_list.h"

namespace player {

namespace {
constexpr guint kPositionIntervalMs = 500;
constexpr int kConnectCheckSeconds = 10;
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

PlaybackEngine::PlaybackEngine(PlaybackObserver& observer, const char* name) : observer_(observer) {
  gst_pb_utils_init();  // names of missing plug-ins
  pipeline_ = gst_element_factory_make("playbin", name);
  if (pipeline_ == nullptr) return;
  gst_object_ref_sink(pipeline_);
  if (GstElement* audio = MakeAudioSink()) g_object_set(pipeline_, "audio-sink", audio, nullptr);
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
  g_object_set(pipeline_, "video-sink", sink, nullptr);
}

void PlaybackEngine::Open(const std::string& address) {
  address_ = address;
  if (pipeline_ == nullptr) return;
  ResetToStopped();
  missing_.clear();
  const std::string uri = ToPlaybackUri(address);
  uri_ = CanOpen(uri) ? uri : std::string();
  if (uri_.empty()) {
    // Whatever text is handed over is taken; one that is no address says so.
    ReportProblem(PlaybackProblem::Kind::kNoAddress, DescribeNoAddress(address));
    observer_.OnState(PlaybackState::kStopped);
    return;
  }
  g_object_set(pipeline_, "uri", uri_.c_str(), nullptr);
  Play();
}

void PlaybackEngine::Play() {
  if (!Loaded()) return;
  connectCheck_.Cancel();
  if (state_ == GST_STATE_NULL) missing_.clear();
  wantPlaying_ = true;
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
  observer_.OnState(PlaybackState::kStopped);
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
  wantPlaying_ = filling_ = livePipeline_ = live_ = false;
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
  if (pipeline_ == nullptr || index < 0 || index >= static_cast<int>(tracks.size())) return false;
  g_object_set(pipeline_, kind == TrackKind::kAudio ? "current-audio" : "current-text", index,
               nullptr);
  UpdateTracks();
  return true;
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
  if (step.told) observer_.OnState(*step.told);
}

void PlaybackEngine::UpdateTimes() {
  if (pipeline_ == nullptr || state_ < GST_STATE_PAUSED) return;
  gint64 position = 0, duration = 0;
  if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position)) position = 0;
  if (!gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration)) duration = 0;
  if (ShowsAsLive(duration)) {
    if (!live_) {
      live_ = true;
      observer_.OnLive();
    }
    return;
  }
  live_ = false;
  observer_.OnTimes(Seconds(position), Seconds(duration));
}

void PlaybackEngine::UpdateTracks() {
  TrackList now = ReadTrackList(pipeline_);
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
  ResetToStopped();
  failure_ = std::move(failure);
  if (NeedsConnectCheck(failure_, uri_)) {
    // The framework says only that its stream failed: find out why first.
    const bool started = connectCheck_.Start(uri_, ConnectCheckPort(uri_), kConnectCheckSeconds,
                                             [this](const ConnectResult& r) { ReportFailure(r); });
    if (started) {
      PlaybackProblem checking;
      checking.kind = PlaybackProblem::Kind::kCheckingConnection;
      checking.text = "Cannot play " + address_ + ": checking the connection to the server...";
      checking.error = failure_;
      observer_.OnProblem(checking);
      observer_.OnState(PlaybackState::kError);
      return;
    }
  }
  ReportFailure({});
  observer_.OnState(PlaybackState::kError);
}

void PlaybackEngine::ReportFailure(const ConnectResult& connect) {
  PlaybackProblem problem;
  problem.kind = PlaybackProblem::Kind::kFailed;
  problem.text = DescribePlaybackError(address_, IsNetworkAddress(uri_), failure_, connect);
  problem.error = failure_;
  problem.connect = connect;
  observer_.OnProblem(problem);
}

void PlaybackEngine::OnEnd() {
  const bool live = live_;
  ResetToStopped();
  ReportProblem(PlaybackProblem::Kind::kEnded, DescribeEnd(address_, live));
  observer_.OnState(PlaybackState::kEnded);
}

void PlaybackEngine::OnBuffering(int percent) {
  const BufferingStep step = StepForBuffering(percent, bufferingPercent_, livePipeline_,
                                              state_ == GST_STATE_NULL, wantPlaying_);
  if (step.ignored) return;
  if (step.newPercent) {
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
