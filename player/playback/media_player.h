#pragma once
// WindowsMediaPlayer1: the view of the playback engine. It shows the pictures
// in the window through a GTK video sink it hands to the engine, and what the
// engine reports (messages, the control bar's times and buttons), with the
// properties the window uses: URL (setting it plays it), enableContextMenu and
// uiMode. A double click toggles full screen and Escape leaves it; a playback
// error shows as a message in the player area and stops playback, unless the
// channel dropped after playing and is being reconnected (which it says).
// A new channel clears the picture at once: until its own first picture the
// area is black, with the words "Connecting to NAME…".
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/user/user.h"
#include "player/playback/engine/playback_address.h"  // ToPlaybackUri, for the player's users
#include "player/playback/engine/playback_engine.h"
#include "player/playback/media_control_bar.h"

namespace player {

class FullScreenWindow;

class MediaPlayer final : private PlaybackObserver {
 public:
  // The engine's attempts and watch run on window timers of `loop`, which must
  // outlive the player.
  MediaPlayer(int widthPx, int heightPx, user::MessageLoop& loop);
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  GtkWidget* widget() const { return root_; }

  // ---- Properties ----
  const std::string& URL() const { return url_; }
  void URL(const std::string& url);
  bool enableContextMenu() const { return contextMenu_; }
  void enableContextMenu(bool enable) { contextMenu_ = enable; }
  const std::string& uiMode() const { return uiMode_; }
  void uiMode(const std::string& mode);
  // 0..100.
  int Volume() const;
  void Volume(int percent);

  // ---- Controls ----
  void Play();
  void Pause();
  void Stop();
  void ToggleFullScreen();
  bool FullScreen() const;

  // ---- Keys ----
  void TogglePlayPause();
  void ToggleMute();
  bool Muted() const { return engine_->Muted(); }
  // Moves the position by the seconds, within the stream; false where it cannot seek.
  bool SeekBy(double seconds);
  // ---- Tracks and the picture's shape ----
  const TrackList& Tracks() const { return engine_->Tracks(); }
  bool SelectTrack(TrackKind kind, int index);
  // The next audio track (wrapping), the next subtitles (then off, then the
  // first again): words for the viewer ("Audio: English, Main", "Subtitles:
  // off"), or "No other audio track" where there is none to go to.
  std::string NextAudioTrack();
  std::string NextSubtitles();
  enum class PictureShape { kAuto, k16x9, k4x3, kFill };
  PictureShape pictureShape() const { return shape_; }
  void SetPictureShape(PictureShape shape);
  // The next shape in that order: "Picture: 16:9".
  std::string NextPictureShape();
  // Sees the tracks whenever the list or the choice changes.
  std::function<void(const TrackList&)> TracksChanged;
  // A choice made in the control bar's menu, in words ("Audio: French"), and
  // whether it chose an audio track.
  std::function<void(const std::string& words, bool audio)> Chosen;
  // The bar's favourite star was pressed; SetFavourite fills it or not.
  std::function<void()> FavouritePressed;
  void SetFavourite(bool favourite) { bar_.SetFavourite(favourite); }

  // Keys pressed in the full-screen window; true when handled.
  std::function<bool(GdkEventKey*)> KeyPressed;

  // The channel's name for an address handed over, for the words shown while
  // it connects; empty (or unset) for none, and the address's host is shown.
  std::function<std::string(const std::string& address)> ChannelName;

  // Sees each state the playback reaches: "PLAYING", "PAUSED", "STOPPED",
  // "ERROR", "ENDED" (a clip or stream came to its end; Play starts it again),
  // "RECONNECTING" (the channel dropped; the player opens it again itself).
  std::function<void(const std::string&)> StateObserver;
  // Sees what the player does beyond its states: "player-message" with the text
  // of each message, "player-live" with the address once a stream shows as
  // live, "player-buffering" with each new percentage, "player-picture" with
  // the address when a run's first picture shows, "full-screen" "on"/"off",
  // "full-screen-controls" "shown"/"hidden", "mute" "on"/"off", "seek" position.
  std::function<void(const std::string& event, const std::string& value)> Trace;
  // The message shown in the player area, empty when none.
  std::string Message() const;
  // The prompt shown before any channel is handed over, empty once it is gone.
  std::string Prompt() const;
  // What the control bar shows in place of the time ("1:05 / 3:00", "LIVE", ...).
  std::string TimeText() const { return bar_.TimeText(); }
  // In the window, messages end above this height of the player (the window's
  // hint label lies below it); full screen keeps only a margin.
  void KeepMessagesAbove(int y);
  // Lays a widget of the window's over the picture, in the window and in full
  // screen, where its alignment and margins put it (a reference is taken).
  void AddOverlay(GtkWidget* widget);

 private:
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnPlaceOverlay(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* place,
                                 gpointer self);

  // What the engine reports, drawn.
  void OnState(PlaybackState state) override;
  void OnRunning(bool running) override;
  void OnAtRest() override;
  void OnBuffering(int percent) override;
  void OnLive() override;
  void OnTimes(double position, double duration) override;
  void OnProblem(const PlaybackProblem& problem) override;
  void OnTracks(const TrackList& tracks) override;
  void OnPictureShown() override;
  // The video's own widget shown, or black in its place.
  void ShowPicture(bool shown);
  static void OnStackAllocated(GtkWidget*, GdkRectangle* area, gpointer self);

  void UpdatePrompt();
  void Emit(const std::string& event, const std::string& value) const;
  void ShowMessage(const std::string& text);
  void HideMessage();
  void ShowContextMenu(GdkEventButton* event);
  // The control bar's menu of audio tracks, subtitles and picture shapes.
  void ShowTracksMenu(GtkWidget* button);
  void Choose(int kind, int value);  // of the menu: 0 audio, 1 subtitles, 2 shape

  GtkWidget* root_;        // box: video area over the control bar
  GtkWidget* videoArea_;   // event box (black), what goes full screen
  GtkWidget* videoStack_;  // overlay: the video with the message over it
  GtkWidget* shapeFrame_;  // gives the picture the shape chosen, around video_
  GtkWidget* video_;       // the sink's widget, or a black area without one
  GtkWidget* message_;
  GtkWidget* prompt_;  // the idle picture's words, until a channel is handed over
  MediaControlBar bar_;
  std::unique_ptr<FullScreenWindow> fullScreen_;
  std::unique_ptr<PlaybackEngine> engine_;

  std::string url_;
  std::string uiMode_ = "full";
  bool contextMenu_ = true;
  int messagesAbove_ = 0;
  PictureShape shape_ = PictureShape::kAuto;
};

}  // namespace player
