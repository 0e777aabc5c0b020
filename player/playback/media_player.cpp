/*
 * Joins the playback engine to its GTK widgets: commands from the bar, the menus and the window go
 * to the engine, and the engine's reports come back through the On... methods to the bar, the
 * labels and the outside observers. URL starts a run by blacking out the picture and opening the
 * address; OnPictureShown ends the wait by uncovering it. The prompt depends on both url_ and the
 * message's visibility, so code that changes either one calls UpdatePrompt afterwards. Full screen
 * moves videoArea_ and the bar into another window, while root_ stays behind as their home.
 * Observers are copied before the call, so they may replace themselves while running.
 */
#include "player/playback/media_player.h"

#include <algorithm>
#include <cmath>

#include "player/playback/engine/track_list.h"
#include "player/playback/media_fullscreen.h"

namespace player {

namespace {
constexpr double kStartVolume = 0.5;
constexpr int kOverlayMargin = 8;
constexpr const char* kIdlePrompt = "Point at a channel on the right and click it";
// The picture's shapes for people, in the order of PictureShape (the order the key goes through).
constexpr const char* kShapeWords[] = {"auto", "16:9", "4:3", "fill"};
constexpr int kShapeCount = static_cast<int>(std::size(kShapeWords));

// One entry of the context menu: the player and what the entry does.
struct MenuAction {
  // One is allocated for each menu entry and belongs to the entry's signal closure, which calls
  // Free when the entry goes away, whether or not it was chosen.
  MediaPlayer* player;
  void (MediaPlayer::*action)();
  static void Run(GtkMenuItem*, gpointer data) {
    auto* self = static_cast<MenuAction*>(data);
    (self->player->*(self->action))();
  }
  static void Free(gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); }
};

// One entry of the tracks menu: what it chooses.
struct TrackChoice {
  MediaPlayer* player;
  int kind;
  // A place in the list of that kind, or -1 for subtitles off.
  int value;
  static void Free(gpointer data, GClosure*) { delete static_cast<TrackChoice*>(data); }
};

// A menu destroys itself once it is closed.
void DestroyWhenClosed(GtkWidget* menu) {
  // GTK sends "deactivate" before it activates the entry that was clicked. Destroying the menu
  // right here would lose the choice, so it waits for the main loop to be idle.
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* m, gpointer) {
                     g_idle_add(
                         +[](gpointer w) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(w));
                           return G_SOURCE_REMOVE;
                         },
                         m);
                   }),
                   nullptr);
}

void AddClass(GtkWidget* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}
}  // namespace

MediaPlayer::MediaPlayer(int widthPx, int heightPx, user::MessageLoop& loop) {
  root_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // Takes a reference of our own, so the box outlives removal from any parent until the destructor
  // lets it go.
  g_object_ref_sink(root_);
  gtk_widget_set_size_request(root_, widthPx, heightPx);
  AddClass(root_, "velmora-media");

  videoArea_ = gtk_event_box_new();
  AddClass(videoArea_, "velmora-video");
  gtk_widget_add_events(videoArea_, GDK_BUTTON_PRESS_MASK);
  videoStack_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(videoArea_), videoStack_);

  PlaybackObserver& drawn = *this;  // the base is private: converted here, inside the class
  engine_ = std::make_unique<PlaybackEngine>(drawn, "WindowsMediaPlayer1", loop);
  engine_->SetVolume(kStartVolume);
  GstElement* videoSink = gst_element_factory_make("gtksink", "video-sink");
  if (videoSink != nullptr) {
    g_object_get(videoSink, "widget", &video_, nullptr);  // a reference of ours
  } else {
    video_ = gtk_drawing_area_new();
    // Sinks the new widget's floating reference, so both branches leave one reference for the
    // destructor to drop.
    g_object_ref_sink(video_);
  }
  gtk_widget_set_hexpand(video_, TRUE);
  gtk_widget_set_vexpand(video_, TRUE);
  // The frame keeps the shape chosen; for "auto" and "fill" it is the whole
  // area (auto: the sink letterboxes the picture inside it).
  shapeFrame_ = gtk_aspect_frame_new(nullptr, 0.5f, 0.5f, 1.0f, FALSE);
  gtk_frame_set_shadow_type(GTK_FRAME(shapeFrame_), GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(shapeFrame_), video_);
  gtk_container_add(GTK_CONTAINER(videoStack_), shapeFrame_);
  g_signal_connect(videoStack_, "size-allocate", G_CALLBACK(&MediaPlayer::OnStackAllocated), this);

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
    // Clicks on the words fall through to videoArea_, so double click and the context menu work
    // there too.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(videoStack_), words, TRUE);
  }
  g_signal_connect(videoStack_, "get-child-position", G_CALLBACK(&MediaPlayer::OnPlaceOverlay),
                   this);

  gtk_box_pack_start(GTK_BOX(root_), videoArea_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(root_), bar_.widget(), FALSE, FALSE, 0);
  // Full screen also calls gtk_widget_show_all on a window holding these labels. Without this flag
  // it would bring up an empty message, or the prompt over a running channel.
  gtk_widget_set_no_show_all(message_, TRUE);  // shown only with a message
  gtk_widget_set_no_show_all(prompt_, TRUE);
  gtk_widget_show_all(root_);
  UpdatePrompt();

  g_signal_connect(videoArea_, "button-press-event", G_CALLBACK(&MediaPlayer::OnButtonPress), this);
  bar_.Play = [this] { Play(); };
  bar_.Pause = [this] { Pause(); };
  bar_.Stop = [this] { Stop(); };
  bar_.FullScreen = [this] { ToggleFullScreen(); };
  // The bar's seeks are checked as the keys' are: the engine has one way to seek.
  bar_.Seek = [this](double seconds) { engine_->SeekTo(seconds); };
  bar_.VolumeChanged = [this](double v) { engine_->SetVolume(v); };
  bar_.TracksMenu = [this](GtkWidget* button) { ShowTracksMenu(button); };
  bar_.Favourite = [this] {
    if (FavouritePressed) {
      auto pressed = FavouritePressed;
      pressed();
    }
  };

  if (!engine_->Available()) {
    // The unavailable engine is still given the sink, which may be null here. The message then
    // takes the prompt's place, as UpdatePrompt does not show both.
    engine_->SetVideoSink(videoSink);
    ShowMessage(PlaybackEngine::UnavailableProblem().text);
    return;
  }
  if (videoSink != nullptr) {
    engine_->SetVideoSink(videoSink);
  } else {
    ShowMessage("Video output is not available: GStreamer's GTK video sink is missing.");
    // A fakesink throws the pictures away, so the engine has a video sink even when there is
    // nothing to draw on.
    engine_->SetVideoSink(gst_element_factory_make("fakesink", nullptr));
  }
  bar_.SetVolume(engine_->Volume());
}

MediaPlayer::~MediaPlayer() {
  // Leaving full screen moves videoArea_ and the bar back into root_, so it has to come before
  // root_ is destroyed, and the widgets then go down together with it.
  fullScreen_.reset();
  engine_.reset();  // the pipeline stops before the sink's widget goes
  g_signal_handlers_disconnect_by_data(videoArea_, this);
  g_signal_handlers_disconnect_by_data(videoStack_, this);
  gtk_widget_destroy(root_);
  g_object_unref(root_);
  g_object_unref(video_);
}

void MediaPlayer::URL(const std::string& url) {
  // Set before HideMessage, which updates the prompt from url_. In the other order the first
  // channel would start with the prompt still on the screen.
  url_ = url;
  HideMessage();
  // The last channel's picture must not stand for this one's.
  ShowPicture(false);
  engine_->Open(url, ChannelName ? ChannelName(url) : std::string());
}

bool MediaPlayer::SelectTrack(TrackKind kind, int index) {
  return engine_->SelectTrack(kind, index);
}

std::string MediaPlayer::NextAudioTrack() {
  const TrackList& tracks = engine_->Tracks();
  if (tracks.audio.size() < 2) return "No other audio track";
  // Wraps round: with three tracks and the last one (2) playing, (2 + 1) % 3 gives 0. A current
  // track of -1 also leads to 0.
  const int next = (tracks.currentAudio + 1) % static_cast<int>(tracks.audio.size());
  engine_->SelectTrack(TrackKind::kAudio, next);
  return "Audio: " + TrackLabel(tracks.audio[static_cast<size_t>(next)]);
}

std::string MediaPlayer::NextSubtitles() {
  const TrackList& tracks = engine_->Tracks();
  if (tracks.subtitles.empty()) return "No subtitles";
  // -1 stands for off, so from off the next is 0. With two subtitles the key goes off, 0, 1 and
  // off again.
  const int next = tracks.currentSubtitle + 1;
  if (next >= static_cast<int>(tracks.subtitles.size())) {
    engine_->SelectTrack(TrackKind::kSubtitle, -1);
    return "Subtitles: off";
  }
  engine_->SelectTrack(TrackKind::kSubtitle, next);
  return "Subtitles: " + TrackLabel(tracks.subtitles[static_cast<size_t>(next)]);
}

void MediaPlayer::SetPictureShape(PictureShape shape) {
  shape_ = shape;
  // A shape of ours stretches the picture to the frame; auto keeps its own.
  GtkAllocation area;
  gtk_widget_get_allocation(videoStack_, &area);
  // Auto and fill start from the area's own ratio, so the frame covers all of it: 1000 by 500
  // gives 2.0. A height of zero, as before the first layout, gives 1.0 instead of a division by
  // zero, and OnStackAllocated corrects it later.
  float ratio = area.height > 0 ? static_cast<float>(area.width) / area.height : 1.0f;
  if (shape == PictureShape::k16x9) ratio = 16.0f / 9.0f;
  if (shape == PictureShape::k4x3) ratio = 4.0f / 3.0f;
  gtk_aspect_frame_set(GTK_ASPECT_FRAME(shapeFrame_), 0.5f, 0.5f, ratio, FALSE);
  engine_->SetPictureStretched(shape != PictureShape::kAuto);
}

std::string MediaPlayer::NextPictureShape() {
  // From fill (3), (3 + 1) % 4 goes back to auto (0).
  const int next = (static_cast<int>(shape_) + 1) % kShapeCount;
  SetPictureShape(static_cast<PictureShape>(next));
  return std::string("Picture: ") + kShapeWords[next];
}

void MediaPlayer::OnStackAllocated(GtkWidget*, GdkRectangle* area, gpointer data) {
  auto* self = static_cast<MediaPlayer*>(data);
  // Auto and fill take the whole area, whatever its size.
  const bool whole = self->shape_ == PictureShape::kAuto || self->shape_ == PictureShape::kFill;
  // For 16:9 and 4:3 the frame fits its fixed ratio into any size by itself. Auto and fill have to
  // follow the area's ratio each time it changes.
  if (!whole || area->height <= 0) return;
  const float ratio = static_cast<float>(area->width) / area->height;
  gfloat now = 0;
  g_object_get(self->shapeFrame_, "ratio", &now, nullptr);
  // Setting a new ratio queues another layout, which comes back here. Ignoring tiny differences
  // lets that settle instead of repeating.
  if (std::abs(now - ratio) > 0.001f) {
    gtk_aspect_frame_set(GTK_ASPECT_FRAME(self->shapeFrame_), 0.5f, 0.5f, ratio, FALSE);
  }
}

void MediaPlayer::ShowPicture(bool shown) {
  // Child visibility is separate from the widget's own visible flag, so the video keeps its place
  // in the layout, and the gtk_widget_show_all done on entering full screen cannot bring back the
  // last channel's picture. The redraw paints the area behind it.
  gtk_widget_set_child_visible(video_, shown ? TRUE : FALSE);
  gtk_widget_queue_draw(videoArea_);
}

void MediaPlayer::uiMode(const std::string& mode) {
  uiMode_ = mode;
  bar_.SetMode(mode);
  // Hides the picture and the bar together, in any letter case: "Invisible" works as well. Other
  // modes leave the box visible and are left to the bar.
  gtk_widget_set_visible(root_, g_ascii_strcasecmp(mode.c_str(), "invisible") != 0);
}

int MediaPlayer::Volume() const {
  // Rounds rather than cuts off: 0.29 * 100.0 comes out just under 29 in a double, and a plain
  // cast would give 28.
  return static_cast<int>(std::lround(engine_->Volume() * 100.0));
}

void MediaPlayer::Volume(int percent) {
  // Out-of-range values are brought to the nearest end: 130 becomes 1.0 and -5 becomes 0.0.
  const double volume = std::clamp(percent, 0, 100) / 100.0;
  bar_.SetVolume(volume);
  engine_->SetVolume(volume);
}

void MediaPlayer::Play() {
  // With nothing loaded this returns before HideMessage, so a message on the screen stays.
  if (!engine_->Loaded()) return;
  HideMessage();
  engine_->Play();
}

void MediaPlayer::Pause() {
  engine_->Pause();
}

void MediaPlayer::Stop() {
  engine_->Stop();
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
    // This destroys the window that owns the Leave callback. The trace below still works because
    // the window calls a copy of the callback, which holds its own captures.
    fullScreen_.reset();
    trace("full-screen", "off");
  };
  fullScreen_->Key = [this](GdkEventKey* event) {
    // KeyPressed is looked up at each key, so a handler set after entering full screen counts as
    // well. False lets the window try the key as one that leaves full screen.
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
  if (engine_->State() == PlaybackState::kPlaying) {
    Pause();
  } else {
    // Any state but playing comes here, not just paused, and Play itself ignores the call when
    // nothing is loaded.
    Play();
  }
}

void MediaPlayer::ToggleMute() {
  engine_->SetMuted(!engine_->Muted());
  bar_.SetMuted(engine_->Muted());
  Emit("mute", engine_->Muted() ? "on" : "off");
}

bool MediaPlayer::SeekBy(double seconds) {
  const std::optional<double> from = engine_->Position();
  // Without a known position there is nothing to add the seconds to. The time traced below is the
  // target the engine returns, which need not be the plain sum.
  if (!from) return false;
  const std::optional<double> target = engine_->SeekTo(*from + seconds);
  if (!target) return false;
  Emit("seek", FormatTime(*target));
  return true;
}

std::string MediaPlayer::Message() const {
  // HideMessage leaves the old text in the label, so visibility decides whether there is a
  // message.
  return gtk_widget_get_visible(message_) ? gtk_label_get_text(GTK_LABEL(message_)) : "";
}

std::string MediaPlayer::Prompt() const {
  return gtk_widget_get_visible(prompt_) ? gtk_label_get_text(GTK_LABEL(prompt_)) : "";
}

void MediaPlayer::AddOverlay(GtkWidget* widget) {
  gtk_overlay_add_overlay(GTK_OVERLAY(videoStack_), widget);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(videoStack_), widget, TRUE);
}

void MediaPlayer::KeepMessagesAbove(int y) {
  messagesAbove_ = y;
  // Overlay places are worked out during layout, so a new limit takes effect once a layout is
  // asked for.
  gtk_widget_queue_resize(videoStack_);
}

void MediaPlayer::ShowMessage(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(message_), text.c_str());
  gtk_widget_show(message_);
  // Comes after the message is shown, since the prompt's visibility is decided from it.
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
  // FALSE lets GTK place the child by its alignment and margins, which is what widgets from
  // AddOverlay rely on.
  if (child != self->message_ && child != self->prompt_) return FALSE;
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
  const int height = gtk_widget_get_allocated_height(GTK_WIDGET(overlay));
  // As wide as the words need, at most the picture's width less the margins,
  // and as high as they need at that width: wrapped, never cut.
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_width(child, &minimum, &natural);
  // A picture 400 wide leaves 384. At least 1 is kept, so an area narrower than both margins does
  // not give a negative width.
  const int room = std::max(width - 2 * kOverlayMargin, 1);
  // std::clamp needs its lower bound no higher than its upper one, hence the inner std::min. With
  // room 384, a natural width of 500 gives 384 and one of 200 stays 200, if the minimum is below
  // that.
  place->width = std::clamp(natural, std::min(minimum, room), room);
  gtk_widget_get_preferred_height_for_width(child, place->width, &minimum, &natural);
  place->height = natural;
  place->x = (width - place->width) / 2;
  if (child == self->prompt_) {
    place->y = std::max((height - place->height) / 2, 0);
  } else {
    int bottom = height - kOverlayMargin;
    // In a window 400 high the bottom is 392; a limit of 350 lowers it to 350, and a message 40
    // high then starts at 310. The limit is measured in the window's layout, so full screen skips
    // it.
    if (!self->FullScreen() && self->messagesAbove_ > 0) {
      bottom = std::min(bottom, self->messagesAbove_);
    }
    // Words taller than the space start at the top edge, so their beginning stays in view.
    place->y = std::max(bottom - place->height, 0);
  }
  return TRUE;
}

void MediaPlayer::OnState(PlaybackState state) {
  switch (state) {
    case PlaybackState::kReconnecting:
      bar_.SetStatus("Reconnecting\u2026");
      break;
    case PlaybackState::kPlaying:
    case PlaybackState::kPaused:
      // The status is left alone here, so "Connecting…" can stay until OnPictureShown clears it.
      // The states under default clear it at once.
      break;
    default:
      bar_.SetStatus({});
  }
  if (StateObserver) {
    auto observer = StateObserver;
    observer(StateName(state));
  }
}

void MediaPlayer::OnRunning(bool running) {
  bar_.SetPlaying(running);
}

void MediaPlayer::OnAtRest() {
  bar_.SetPlaying(false);
  bar_.SetTimes(0, 0);
  bar_.SetBuffering(-1);
}

void MediaPlayer::OnBuffering(int percent) {
  bar_.SetBuffering(percent);
  Emit("player-buffering", std::to_string(percent));
}

void MediaPlayer::OnLive() {
  // No duration: a live stream, with no position to seek to.
  bar_.SetLive();
  Emit("player-live", url_);
}

void MediaPlayer::OnTimes(double position, double duration) {
  bar_.SetTimes(position, duration);
}

void MediaPlayer::OnProblem(const PlaybackProblem& problem) {
  // Connecting is reported by the same route as errors. It also puts a status on the bar, while
  // the text goes into the message like any other problem's.
  if (problem.kind == PlaybackProblem::Kind::kConnecting) bar_.SetStatus("Connecting\u2026");
  ShowMessage(problem.text);
}

void MediaPlayer::OnPictureShown() {
  // What was said about connecting is over; the picture is the channel's own.
  bar_.SetStatus({});
  HideMessage();
  // Ends the blackout begun in URL.
  ShowPicture(true);
  Emit("player-picture", url_);
}

void MediaPlayer::OnTracks(const TrackList& tracks) {
  if (TracksChanged) {
    auto changed = TracksChanged;
    changed(tracks);
  }
}

gboolean MediaPlayer::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<MediaPlayer*>(data);
  // GDK sends the single presses of a double click as well as this event. Those return FALSE
  // below, so full screen toggles once for each double click.
  if (event->type == GDK_2BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    self->ToggleFullScreen();
    return TRUE;
  }
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_SECONDARY) {
    if (self->contextMenu_) self->ShowContextMenu(event);
    // A right click counts as handled even when the context menu is turned off.
    return TRUE;
  }
  return FALSE;
}

void MediaPlayer::ShowTracksMenu(GtkWidget* button) {
  GtkWidget* menu = gtk_menu_new();
  const TrackList& tracks = engine_->Tracks();
  auto heading = [&](const char* words) {
    GtkWidget* item = gtk_menu_item_new_with_label(words);
    gtk_widget_set_sensitive(item, FALSE);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  };
  auto choice = [&](const std::string& words, bool chosen, int kind, int value) {
    GtkWidget* item = gtk_check_menu_item_new_with_label(words.c_str());
    gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item), TRUE);
    // Set before the handler is connected: turning a check item on emits "activate", which would
    // otherwise run Choose while the menu is still being built.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), chosen);
    g_signal_connect_data(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                            auto* c = static_cast<TrackChoice*>(data);
                            c->player->Choose(c->kind, c->value);
                          }),
                          new TrackChoice{this, kind, value}, &TrackChoice::Free, GConnectFlags{});
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  };
  heading("Audio");
  if (tracks.audio.empty()) heading("  (none)");
  for (const Track& t : tracks.audio)
    choice(TrackLabel(t), t.index == tracks.currentAudio, 0, t.index);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  heading("Subtitles");
  // -1 is the value Choose passes on to turn subtitles off. The entry is marked when no subtitle
  // is current.
  choice("Off", tracks.currentSubtitle < 0, 1, -1);
  for (const Track& t : tracks.subtitles) {
    choice(TrackLabel(t), t.index == tracks.currentSubtitle, 1, t.index);
  }
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  heading("Picture");
  for (int i = 0; i < kShapeCount; ++i) {
    std::string words = kShapeWords[i];
    // "auto" shows as "Auto", while "16:9" starts with a digit and stays as it is.
    words[0] = g_ascii_toupper(words[0]);
    choice(words, static_cast<int>(shape_) == i, 2, i);
  }
  gtk_widget_show_all(menu);
  DestroyWhenClosed(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), button, nullptr);
  gtk_menu_popup_at_widget(GTK_MENU(menu), button, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_SOUTH_WEST,
                           nullptr);
  Emit("tracks-menu", "shown");
}

void MediaPlayer::Choose(int kind, int value) {
  std::string words;
  const TrackList& tracks = engine_->Tracks();
  // The engine has to accept the value before it is used as a place in the list. If it refuses,
  // words stays empty and nothing is reported.
  if (kind == 0 && engine_->SelectTrack(TrackKind::kAudio, value)) {
    words = "Audio: " + TrackLabel(tracks.audio[static_cast<size_t>(value)]);
  } else if (kind == 1 && engine_->SelectTrack(TrackKind::kSubtitle, value)) {
    words = value < 0 ? "Subtitles: off"
                      : "Subtitles: " + TrackLabel(tracks.subtitles[static_cast<size_t>(value)]);
  } else if (kind == 2 && value >= 0 && value < kShapeCount) {
    // The range is checked in the condition above, because this value becomes an enum and then an
    // index into kShapeWords.
    SetPictureShape(static_cast<PictureShape>(value));
    words = std::string("Picture: ") + kShapeWords[value];
  }
  if (words.empty() || !Chosen) return;
  auto chosen = Chosen;
  chosen(words, kind == 0);
}

void MediaPlayer::ShowContextMenu(GdkEventButton* event) {
  GtkWidget* menu = gtk_menu_new();
  struct Item {
    const char* label;
    void (MediaPlayer::*action)();
    bool enabled;
  };
  const PlaybackState state = engine_->State();
  // Worked out once, as the menu opens. A state that changes while it is open does not change
  // which entries can be clicked; Play checks again for itself that something is loaded.
  const Item items[] = {
      {"Play", &MediaPlayer::Play, engine_->Loaded() && state != PlaybackState::kPlaying},
      {"Pause", &MediaPlayer::Pause, state == PlaybackState::kPlaying},
      {"Stop", &MediaPlayer::Stop, state != PlaybackState::kStopped},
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
  DestroyWhenClosed(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), videoArea_, nullptr);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), reinterpret_cast<GdkEvent*>(event));
}

}  // namespace player
