#pragma once
// The media player's control bar for user-interface mode "full": play, pause,
// stop, a seek bar with the time, the favourite star, the menu of tracks and
// picture shapes, volume and full screen. "mini" keeps play,
// pause, stop and volume; "none" and "invisible" hide the bar.
#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace player {

class MediaControlBar {
 public:
  MediaControlBar();
  ~MediaControlBar();
  MediaControlBar(const MediaControlBar&) = delete;
  MediaControlBar& operator=(const MediaControlBar&) = delete;

  GtkWidget* widget() const { return bar_; }

  std::function<void()> Play, Pause, Stop, FullScreen, Favourite;
  // The tracks button was pressed: the player shows its menu at the button.
  std::function<void(GtkWidget* button)> TracksMenu;
  std::function<void(double seconds)> Seek;
  std::function<void(double volume)> VolumeChanged;  // 0..1

  void SetMode(const std::string& uiMode);
  // Seconds; a duration of 0 or less means not seekable (the bar is greyed).
  void SetTimes(double position, double duration);
  // A stream without a duration: "LIVE" in place of the time, no seek position.
  // Cleared by the next SetTimes with a duration.
  void SetLive();
  // Buffering percent (0..99) shown in place of the time; anything else ends it.
  void SetBuffering(int percent);
  // What the player is doing ("Connecting…", "Reconnecting…") in place of the
  // time, under a buffering percentage; empty ends it.
  void SetStatus(const std::string& status);
  // What the time place shows now.
  std::string TimeText() const;
  void SetVolume(double volume);
  void SetPlaying(bool playing);
  void SetMuted(bool muted);
  // The star of the favourite button: filled for a favourite channel.
  void SetFavourite(bool favourite);

 private:
  static GtkWidget* IconButton(const char* icon, const char* tooltip);
  void ShowTimePlace();  // the seek bar and the time for the mode and the stream

  GtkWidget* bar_;
  GtkWidget* play_;
  GtkWidget* pause_;
  GtkWidget* stop_;
  GtkWidget* seek_;
  GtkWidget* time_;
  GtkWidget* volume_;
  GtkWidget* fullScreen_;
  GtkWidget* favourite_;
  GtkWidget* tracks_;
  bool settingValues_ = false;  // values set by the player, not by the user
  bool full_ = true;
  bool live_ = false;
  bool seekable_ = false;  // the times have a duration to seek within
  int buffering_ = -1;
  std::string status_;
  std::string times_ = "0:00 / 0:00";
};

// "m:ss" or "h:mm:ss".
std::string FormatTime(double seconds);

}  // namespace player
