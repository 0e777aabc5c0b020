#include "player/playback/media_player.h"

#include <gst/pbutils/pbutils.h>

#include <algorithm>

#include "player/playback/engine/audio_sink.h"
#include "player/playback/media_fullscreen.h"

namespace player {

namespace {
constexpr guint kPositionIntervalMs = 500;
constexpr int kConnectCheckSeconds = 10;
constexpr int kOverlayMargin = 8;
constexpr const char* kIdlePrompt = "Point at a channel on the right and click it";

ErrorDomain DomainOf(const GError* error) {
  if (error->domain == GST_CORE_ERROR) return ErrorDomain::kCore;
  if (error->domain == GST_LIBRARY_ERROR) return ErrorDomain::kLibrary;
  if (error->domain == GST_RESOURCE_ERROR) return ErrorDomain::kResource;
  if (error->domain == GST_STREAM_ERROR) return ErrorDomain::kStream;
  return ErrorDomain::kOther;
}

// An address playbin has a source for: anything else is no channel address.
bool CanOpen(const std::string& uri) {
  if (uri.empty() || !gst_uri_is_valid(uri.c_str())) return false;
  gchar* protocol = gst_uri_get_protocol(uri.c_str());
  const bool known = protocol != nullptr && gst_uri_protocol_is_supported(GST_URI_SRC, protocol);
  g_free(protocol);
  return known;
}

bool IsNetworkAddress(const std::string& uri) {
  return !uri.empty() && !g_str_has_prefix(uri.c_str(), "file:");
}

const char* StateName(GstState state) {
  switch (state) {
    case GST_STATE_PLAYING:
      return "PLAYING";
    case GST_STATE_PAUSED:
      return "PAUSED";
    default:
      return "STOPPED";
  }
}

// One entry of the context menu: the player and what the entry does.
struct MenuAction {
  MediaPlayer* player;
  void (MediaPlayer::*action)();
  static void Run(GtkMenuItem*, gpointer data) {
    auto* self = static_cast<MenuAction*>(data);
    (self->player->*(self->action))();
  }
  static void Free(gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); }
};

void AddClass(GtkWidget* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}
}  // namespace

std::string ToPlaybackUri(const std::string& text) {
  if (text.empty() || gst_uri_is_valid(text.c_str())) return text;
  if (g_path_is_absolute(text.c_str())) {
    gchar* uri = gst_filename_to_uri(text.c_str(), nullptr);
    if (uri != nullptr) {
      std::string out = uri;
      g_free(uri);
      return out;
    }
  }
  return text;  // playbin reports it as no address it can play
}

MediaPlayer::MediaPlayer(int widthPx, int heightPx) {
  root_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_ref_sink(root_);
  gtk_widget_set_size_request(root_, widthPx, heightPx);
  AddClass(root_, "velmora-media");

  videoArea_ = gtk_event_box_new();
  AddClass(videoArea_, "velmora-video");
  gtk_widget_add_events(videoArea_, GDK_BUTTON_PRESS_MASK);
  videoStack_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(videoArea_), videoStack_);

  gst_pb_utils_init();  // names of missing plug-ins
  playbin_ = gst_element_factory_make("playbin", "WindowsMediaPlayer1");
  GstElement* videoSink = gst_element_factory_make("gtksink", "video-sink");
  if (videoSink != nullptr) {
    g_object_get(videoSink, "widget", &video_, nullptr);  // a reference of ours
  } else {
    video_ = gtk_drawing_area_new();
    g_object_ref_sink(video_);
  }
  gtk_widget_set_hexpand(video_, TRUE);
  gtk_widget_set_vexpand(video_, TRUE);
  gtk_container_add(GTK_CONTAINER(videoStack_), video_);

  // Messages sit at the bottom of the picture, above what the window puts
  // there, wrapped to the picture's width; the prompt sits in the middle. Both
  // are placed by OnPlaceOverlay.
  message_ = gtk_label_new("");
  AddClass(message_, "velmora-media-message");
  prompt_ = gtk_label_new(kIdlePrompt);
  AddClass(prompt_, "velmora-media-prompt");
  for (GtkWidget* words : {message_, prompt_}) {
    gtk_label_set_line_wrap(GTK_LABEL(words), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(words), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_justify(GTK_LABEL(words), GTK_JUSTIFY_CENTER);
    gtk_overlay_add_overlay(GTK_OVERLAY(videoStack_), words);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(videoStack_), words, TRUE);
  }
  g_signal_connect(videoStack_, "get-child-position", G_CALLBACK(&MediaPlayer::OnPlaceOverlay),
                   this);

  gtk_box_pack_start(GTK_BOX(root_), videoArea_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(root_), bar_.widget(), FALSE, FALSE, 0);
  gtk_widget_set_no_show_all(message_, TRUE);  // shown only with a message
  gtk_widget_set_no_show_all(prompt_, TRUE);
  gtk_widget_show_all(root_);
  UpdatePrompt();

  g_signal_connect(videoArea_, "button-press-event", G_CALLBACK(&MediaPlayer::OnButtonPress), this);
  bar_.Play = [this] { Play(); };
  bar_.Pause = [this] { Pause(); };
  bar_.Stop = [this] { Stop(); };
  bar_.FullScreen = [this] { ToggleFullScreen(); };
  bar_.Seek = [this](double seconds) {
    if (playbin_ == nullptr || state_ < GST_STATE_PAUSED) return;
    const auto target = static_cast<gint64>(seconds * GST_SECOND);
    gint64 duration = 0;
    if (gst_element_seek_simple(
            playbin_, GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), target) &&
        gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration) && duration > 0) {
      seekTarget_ = target;
      seekDuration_ = duration;
    }
  };
  bar_.VolumeChanged = [this](double v) {
    volume_ = static_cast<int>(v * 100.0 + 0.5);
    if (playbin_ != nullptr) g_object_set(playbin_, "volume", v, nullptr);
  };

  if (playbin_ == nullptr) {
    if (videoSink != nullptr) gst_object_unref(videoSink);
    ShowMessage("Media playback is not available: GStreamer's playbin is missing.");
    return;
  }
  if (videoSink != nullptr) {
    g_object_set(playbin_, "video-sink", videoSink, nullptr);
  } else {
    ShowMessage("Video output is not available: GStreamer's GTK video sink is missing.");
    g_object_set(playbin_, "video-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
  }
  if (GstElement* audio = MakeAudioSink()) g_object_set(playbin_, "audio-sink", audio, nullptr);
  GstBus* bus = gst_element_get_bus(playbin_);
  busWatch_ = gst_bus_add_watch(bus, &MediaPlayer::OnBusMessage, this);
  gst_object_unref(bus);
  Volume(volume_);
}

MediaPlayer::~MediaPlayer() {
  fullScreen_.reset();
  StopPositionTimer();
  if (playbin_ != nullptr) {
    gst_element_set_state(playbin_, GST_STATE_NULL);
    if (busWatch_ != 0) g_source_remove(busWatch_);
    gst_object_unref(playbin_);
  }
  connectCheck_.Cancel();
  g_signal_handlers_disconnect_by_data(videoArea_, this);
  g_signal_handlers_disconnect_by_data(videoStack_, this);
  gtk_widget_destroy(root_);
  g_object_unref(root_);
  g_object_unref(video_);
}

void MediaPlayer::URL(const std::string& url) {
  url_ = url;
  HideMessage();
  if (playbin_ == nullptr) return;
  ResetToStopped();
  missing_.clear();
  const std::string uri = ToPlaybackUri(url);
  uri_ = CanOpen(uri) ? uri : std::string();
  if (uri_.empty()) {
    // Whatever text the window hands over is taken; one that is no address says so.
    ShowMessage(DescribeNoAddress(url));
    Report("STOPPED");
    return;
  }
  g_object_set(playbin_, "uri", uri_.c_str(), nullptr);
  Play();
}

void MediaPlayer::uiMode(const std::string& mode) {
  uiMode_ = mode;
  bar_.SetMode(mode);
  gtk_widget_set_visible(root_, g_ascii_strcasecmp(mode.c_str(), "invisible") != 0);
}

void MediaPlayer::Volume(int percent) {
  volume_ = std::clamp(percent, 0, 100);
  bar_.SetVolume(volume_ / 100.0);
  if (playbin_ != nullptr) g_object_set(playbin_, "volume", volume_ / 100.0, nullptr);
}

void MediaPlayer::Play() {
  if (playbin_ == nullptr || uri_.empty()) return;
  HideMessage();
  connectCheck_.Cancel();
  if (state_ == GST_STATE_NULL) missing_.clear();
  wantPlaying_ = true;
  const GstStateChangeReturn change = gst_element_set_state(playbin_, GST_STATE_PLAYING);
  if (change == GST_STATE_CHANGE_FAILURE) {
    // The bus carries the reason; it shows when the error message arrives.
    bar_.SetPlaying(false);
  }
  if (change == GST_STATE_CHANGE_NO_PREROLL) livePipeline_ = true;
}

void MediaPlayer::Pause() {
  if (playbin_ == nullptr || state_ < GST_STATE_PAUSED) return;
  wantPlaying_ = false;
  gst_element_set_state(playbin_, GST_STATE_PAUSED);
}

void MediaPlayer::Stop() {
  if (playbin_ == nullptr) return;
  ResetToStopped();
  Report("STOPPED");
}

void MediaPlayer::ResetToStopped() {
  gst_element_set_state(playbin_, GST_STATE_NULL);
  seekTarget_ = -1;
  // What the stopped run still had to say (a second error after the first one,
  // an end) no longer applies.
  GstBus* bus = gst_element_get_bus(playbin_);
  gst_bus_set_flushing(bus, TRUE);
  gst_bus_set_flushing(bus, FALSE);
  gst_object_unref(bus);
  state_ = GST_STATE_NULL;
  StopPositionTimer();
  bar_.SetPlaying(false);
  bar_.SetTimes(0, 0);
  connectCheck_.Cancel();
  wantPlaying_ = buffering_ = livePipeline_ = live_ = false;
  bufferingPercent_ = -1;
  bar_.SetBuffering(-1);
}

bool MediaPlayer::FullScreen() const {
  return fullScreen_ != nullptr;
}

void MediaPlayer::ToggleFullScreen() {
  auto trace = [this](const std::string& event, const std::string& value) {
    if (Trace) {
      auto t = Trace;
      t(event, value);
    }
  };
  if (fullScreen_) {
    fullScreen_.reset();
    trace("full-screen", "off");
    return;
  }
  fullScreen_ = std::make_unique<FullScreenWindow>(videoArea_, bar_.widget(), root_);
  fullScreen_->Leave = [this, trace] {
    fullScreen_.reset();
    trace("full-screen", "off");
  };
  fullScreen_->Key = [this](GdkEventKey* event) {
    if (!KeyPressed) return false;
    auto handler = KeyPressed;
    return handler(event);
  };
  fullScreen_->ControlsObserver = [trace](bool shown) {
    trace("full-screen-controls", shown ? "shown" : "hidden");
  };
  trace("full-screen", "on");
}

void MediaPlayer::TogglePlayPause() {
  if (state_ == GST_STATE_PLAYING) {
    Pause();
  } else {
    Play();
  }
}

void MediaPlayer::ToggleMute() {
  muted_ = !muted_;
  if (playbin_ != nullptr) g_object_set(playbin_, "mute", muted_ ? TRUE : FALSE, nullptr);
  bar_.SetMuted(muted_);
  if (Trace) Trace("mute", muted_ ? "on" : "off");
}

bool MediaPlayer::SeekBy(double seconds) {
  if (playbin_ == nullptr || state_ < GST_STATE_PAUSED) return false;
  // While a seek is under way the pipeline answers no position: the next step
  // goes on from that seek's target, so quick presses add up and none is lost.
  gint64 position = seekTarget_, duration = seekDuration_;
  if (position < 0) {
    if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position)) return false;
    if (!gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration) || duration <= 0) {
      return false;  // a live stream: nowhere to go
    }
    GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean seekable = FALSE;
    if (gst_element_query(playbin_, query)) {
      gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
    }
    gst_query_unref(query);
    if (!seekable) return false;
  }
  const gint64 target =
      std::clamp<gint64>(position + static_cast<gint64>(seconds * GST_SECOND), 0, duration);
  if (!gst_element_seek_simple(
          playbin_, GST_FORMAT_TIME,
          static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), target)) {
    return false;
  }
  seekTarget_ = target;
  seekDuration_ = duration;
  if (Trace) Trace("seek", FormatTime(static_cast<double>(target) / GST_SECOND));
  return true;
}

std::string MediaPlayer::Message() const {
  return gtk_widget_get_visible(message_) ? gtk_label_get_text(GTK_LABEL(message_)) : "";
}

std::string MediaPlayer::Prompt() const {
  return gtk_widget_get_visible(prompt_) ? gtk_label_get_text(GTK_LABEL(prompt_)) : "";
}

void MediaPlayer::KeepMessagesAbove(int y) {
  messagesAbove_ = y;
  gtk_widget_queue_resize(videoStack_);
}

void MediaPlayer::ShowMessage(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(message_), text.c_str());
  gtk_widget_show(message_);
  UpdatePrompt();
  Emit("player-message", text);
}

void MediaPlayer::HideMessage() {
  gtk_widget_hide(message_);
  UpdatePrompt();
}

void MediaPlayer::UpdatePrompt() {
  // Only before the first hand-off: afterwards the picture is the channel's,
  // or a message says what became of it.
  gtk_widget_set_visible(prompt_, url_.empty() && !gtk_widget_get_visible(message_));
}

void MediaPlayer::Emit(const std::string& event, const std::string& value) const {
  if (Trace) {
    auto trace = Trace;
    trace(event, value);
  }
}

gboolean MediaPlayer::OnPlaceOverlay(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* place,
                                     gpointer data) {
  auto* self = static_cast<MediaPlayer*>(data);
  if (child != self->message_ && child != self->prompt_) return FALSE;
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
  const int height = gtk_widget_get_allocated_height(GTK_WIDGET(overlay));
  // As wide as the words need, at most the picture's width less the margins,
  // and as high as they need at that width: wrapped, never cut.
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_width(child, &minimum, &natural);
  const int room = std::max(width - 2 * kOverlayMargin, 1);
  place->width = std::clamp(natural, std::min(minimum, room), room);
  gtk_widget_get_preferred_height_for_width(child, place->width, &minimum, &natural);
  place->height = natural;
  place->x = (width - place->width) / 2;
  if (child == self->prompt_) {
    place->y = std::max((height - place->height) / 2, 0);
  } else {
    int bottom = height - kOverlayMargin;
    if (!self->FullScreen() && self->messagesAbove_ > 0) {
      bottom = std::min(bottom, self->messagesAbove_);
    }
    place->y = std::max(bottom - place->height, 0);
  }
  return TRUE;
}

void MediaPlayer::Report(const std::string& state) {
  if (StateObserver) {
    auto observer = StateObserver;
    observer(state);
  }
}

gboolean MediaPlayer::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* self = static_cast<MediaPlayer*>(data);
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
      self->NoteMissingPlugin(message);
      break;
    case GST_MESSAGE_STATE_CHANGED: {
      if (GST_MESSAGE_SRC(message) != GST_OBJECT(self->playbin_)) break;
      GstState old = GST_STATE_NULL, now = GST_STATE_NULL;
      gst_message_parse_state_changed(message, &old, &now, nullptr);
      if (now == old) break;
      self->state_ = now;
      if (now < GST_STATE_PAUSED) self->seekTarget_ = -1;
      // Paused to fill the buffer is no pause of the viewer's.
      const bool waiting = self->buffering_ && self->wantPlaying_;
      self->bar_.SetPlaying(now == GST_STATE_PLAYING || waiting);
      if (now == GST_STATE_PLAYING) {
        self->StartPositionTimer();
      } else {
        self->StopPositionTimer();
      }
      self->UpdateTimes();
      if (now == GST_STATE_PLAYING || (now == GST_STATE_PAUSED && !waiting)) {
        self->Report(StateName(now));
      }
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

void MediaPlayer::UpdateTimes() {
  if (playbin_ == nullptr || state_ < GST_STATE_PAUSED) return;
  gint64 position = 0, duration = 0;
  if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position)) position = 0;
  if (!gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration)) duration = 0;
  if (duration <= 0) {
    // No duration: a live stream, with no position to seek to.
    bar_.SetLive();
    if (!live_) {
      live_ = true;
      Emit("player-live", url_);
    }
    return;
  }
  live_ = false;
  bar_.SetTimes(static_cast<double>(position) / GST_SECOND,
                static_cast<double>(duration) / GST_SECOND);
}

void MediaPlayer::OnError(GstMessage* message) {
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  PipelineError failure;
  if (error != nullptr) {
    failure.domain = DomainOf(error);
    failure.code = error->code;
    failure.text = error->message != nullptr ? error->message : "";
  }
  g_clear_error(&error);
  const GstStructure* details = nullptr;
  gst_message_parse_error_details(message, &details);
  guint status = 0;
  if (details != nullptr && gst_structure_get_uint(details, "http-status-code", &status)) {
    failure.httpStatus = static_cast<int>(status);
  }
  failure.missing = missing_;
  ResetToStopped();
  failure_ = std::move(failure);
  if (NeedsConnectCheck(failure_, uri_)) {
    // The framework says only that its stream failed: find out why first.
    const bool started = connectCheck_.Start(uri_, ConnectCheckPort(uri_), kConnectCheckSeconds,
                                             [this](const ConnectResult& r) { ShowFailure(r); });
    if (started) {
      ShowMessage("Cannot play " + url_ + ": checking the connection to the server...");
      Report("ERROR");
      return;
    }
  }
  ShowFailure({});
  Report("ERROR");
}

void MediaPlayer::ShowFailure(const ConnectResult& connect) {
  ShowMessage(DescribePlaybackError(url_, IsNetworkAddress(uri_), failure_, connect));
}

void MediaPlayer::OnEnd() {
  const bool live = live_;
  ResetToStopped();
  ShowMessage(DescribeEnd(url_, live));
  Report("ENDED");
}

void MediaPlayer::OnBuffering(int percent) {
  // A live source plays what arrives; waiting for a full buffer would only stall it.
  if (livePipeline_ || state_ == GST_STATE_NULL) return;
  percent = std::clamp(percent, 0, 100);
  if (percent != bufferingPercent_) {
    bufferingPercent_ = percent;
    bar_.SetBuffering(percent);
    Emit("player-buffering", std::to_string(percent));
  }
  // Asked again on every report: a state change under way may have taken the
  // pipeline past the last request.
  buffering_ = percent < 100;
  if (wantPlaying_) {
    gst_element_set_state(playbin_, buffering_ ? GST_STATE_PAUSED : GST_STATE_PLAYING);
  }
}

void MediaPlayer::NoteMissingPlugin(GstMessage* message) {
  if (!gst_is_missing_plugin_message(message)) return;
  gchar* description = gst_missing_plugin_message_get_description(message);
  if (description != nullptr &&
      std::find(missing_.begin(), missing_.end(), description) == missing_.end()) {
    missing_.push_back(description);
  }
  g_free(description);
}

void MediaPlayer::StartPositionTimer() {
  if (positionTimer_ == 0) {
    positionTimer_ = g_timeout_add(kPositionIntervalMs, &MediaPlayer::OnPositionTick, this);
  }
}

void MediaPlayer::StopPositionTimer() {
  if (positionTimer_ != 0) g_source_remove(positionTimer_);
  positionTimer_ = 0;
}

gboolean MediaPlayer::OnPositionTick(gpointer data) {
  static_cast<MediaPlayer*>(data)->UpdateTimes();
  return G_SOURCE_CONTINUE;
}

gboolean MediaPlayer::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<MediaPlayer*>(data);
  if (event->type == GDK_2BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    self->ToggleFullScreen();
    return TRUE;
  }
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_SECONDARY) {
    if (self->contextMenu_) self->ShowContextMenu(event);
    return TRUE;
  }
  return FALSE;
}

void MediaPlayer::ShowContextMenu(GdkEventButton* event) {
  GtkWidget* menu = gtk_menu_new();
  struct Item {
    const char* label;
    void (MediaPlayer::*action)();
    bool enabled;
  };
  const bool loaded = !uri_.empty() && playbin_ != nullptr;
  const Item items[] = {
      {"Play", &MediaPlayer::Play, loaded && state_ != GST_STATE_PLAYING},
      {"Pause", &MediaPlayer::Pause, state_ == GST_STATE_PLAYING},
      {"Stop", &MediaPlayer::Stop, state_ >= GST_STATE_PAUSED},
      {FullScreen() ? "Leave full screen" : "Full screen", &MediaPlayer::ToggleFullScreen, true},
  };
  for (const Item& item : items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.label);
    gtk_widget_set_sensitive(entry, item.enabled);
    auto* bound = new MenuAction{this, item.action};
    g_signal_connect_data(entry, "activate", G_CALLBACK(&MenuAction::Run), bound, &MenuAction::Free,
                          GConnectFlags{});
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  gtk_widget_show_all(menu);
  // The menu destroys itself once it is closed.
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* m, gpointer) {
                     g_idle_add(
                         +[](gpointer w) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(w));
                           return G_SOURCE_REMOVE;
                         },
                         m);
                   }),
                   nullptr);
  gtk_menu_attach_to_widget(GTK_MENU(menu), videoArea_, nullptr);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), reinterpret_cast<GdkEvent*>(event));
}

}  // namespace player
