/*
 * Builds a GTK row of playback controls and keeps it in step with what the player reports. User
 * input goes out through the public std::function members, each tested for being empty before it
 * is called; reports come in through the Set methods. Those for mode, times, live, status and
 * buffering store their part in fields and then call ShowTimePlace, which works out afresh the
 * time text and whether the seek bar is seen and usable. Of SetLive and SetTimes, the later call
 * wins.
 */
#include "player/playback/media_control_bar.h"

#include <cmath>
#include <cstdio>

#include "player/keys/key_table.h"

namespace player {

namespace {
// Connects the address of the std::function, not a copy, so a callback assigned after construction
// is still found at the click. The function object must therefore stay at its address as long as
// the button can be clicked.
template <typename F>
void OnClicked(GtkWidget* button, F* callback) {
  g_signal_connect_swapped(button, "clicked", G_CALLBACK(+[](F* f) {
                             if (*f) (*f)();
                           }),
                           callback);
}
}  // namespace

std::string FormatTime(double seconds) {
  // Written as a negated test so that NaN, which fails every comparison, also becomes 0 along with
  // negative values.
  if (!(seconds > 0)) seconds = 0;
  const long total = static_cast<long>(std::floor(seconds));
  char text[32];
  // 3725.9 is floored to 3725 and gives "1:02:05"; 65 gives "1:05", the minutes unpadded when
  // there are no hours.
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, (total / 60) % 60,
                  total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

GtkWidget* MediaControlBar::IconButton(const char* icon, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_SMALL_TOOLBAR);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(button, tooltip);
  // A click leaves the keyboard focus where it was.
  gtk_widget_set_focus_on_click(button, FALSE);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  return button;
}

MediaControlBar::MediaControlBar() {
  bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  // Takes over the new widget's floating reference, so bar_ stays valid even if the container it
  // is put in is destroyed first.
  g_object_ref_sink(bar_);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar_), "velmora-media-bar");

  // The tooltips name the keys that do the same.
  play_ = IconButton("media-playback-start-symbolic", WithKeyNames("Play ({play-pause})").c_str());
  pause_ =
      IconButton("media-playback-pause-symbolic", WithKeyNames("Pause ({play-pause})").c_str());
  stop_ = IconButton("media-playback-stop-symbolic", "Stop");
  // The range 0 to 1 only fills the place until SetTimes gives a duration; the bar stays
  // insensitive until then.
  seek_ = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0.0, 1.0, 1.0);
  gtk_scale_set_draw_value(GTK_SCALE(seek_), FALSE);
  gtk_widget_set_hexpand(seek_, TRUE);
  gtk_widget_set_valign(seek_, GTK_ALIGN_CENTER);
  gtk_widget_set_sensitive(seek_, FALSE);
  gtk_widget_set_tooltip_text(
      seek_, WithKeyNames("Seek ({seek-back} and {seek-forward}: 10 seconds back and on)").c_str());
  time_ = gtk_label_new("0:00 / 0:00");
  gtk_widget_set_valign(time_, GTK_ALIGN_CENTER);  // the LIVE badge as high as its text
  gtk_style_context_add_class(gtk_widget_get_style_context(time_), "velmora-media-time");
  volume_ = gtk_volume_button_new();
  gtk_widget_set_valign(volume_, GTK_ALIGN_CENTER);
  gtk_widget_set_focus_on_click(volume_, FALSE);
  fullScreen_ =
      IconButton("view-fullscreen-symbolic",
                 WithKeyNames("Full screen ({full-screen}; {leave-full-screen} leaves)").c_str());

  favourite_ = IconButton("non-starred-symbolic",
                          WithKeyNames("Favourite ({favourite}; {favourites-only} zaps through "
                                       "favourites)")
                              .c_str());
  tracks_ = IconButton("media-view-subtitles-symbolic",
                       WithKeyNames("Audio ({audio-track}), subtitles ({subtitles}) and the "
                                    "picture's shape ({picture-shape})")
                           .c_str());

  // Held until the bar goes, which may be after its parent destroyed them.
  g_object_ref(seek_);
  g_object_ref(volume_);
  // The order here is the order on screen, left to right. Only the seek bar expands and fills,
  // taking the width the others leave.
  for (GtkWidget* w :
       {play_, pause_, stop_, seek_, time_, favourite_, tracks_, volume_, fullScreen_}) {
    gtk_box_pack_start(GTK_BOX(bar_), w, w == seek_, w == seek_, 0);
  }

  OnClicked(play_, &Play);
  OnClicked(pause_, &Pause);
  OnClicked(stop_, &Stop);
  OnClicked(fullScreen_, &FullScreen);
  OnClicked(favourite_, &Favourite);
  // Not connected through OnClicked because this callback needs the button itself, to place the
  // menu at it.
  g_signal_connect(tracks_, "clicked", G_CALLBACK(+[](GtkWidget* button, gpointer data) {
                     auto* self = static_cast<MediaControlBar*>(data);
                     if (self->TracksMenu) self->TracksMenu(button);
                   }),
                   this);
  // "change-value" comes from the user's scrolling and not from gtk_range_set_value, so the
  // position updates in SetTimes do not turn into seeks. Returning FALSE lets GTK go on and move
  // the slider.
  g_signal_connect(seek_, "change-value",
                   G_CALLBACK(+[](GtkRange*, GtkScrollType, gdouble value, gpointer data) {
                     auto* self = static_cast<MediaControlBar*>(data);
                     if (self->Seek) self->Seek(value);
                     return FALSE;
                   }),
                   this);
  // "value-changed" also fires when the program sets the value, hence the test of settingValues_.
  g_signal_connect(volume_, "value-changed",
                   G_CALLBACK(+[](GtkScaleButton*, gdouble value, gpointer data) {
                     auto* self = static_cast<MediaControlBar*>(data);
                     if (!self->settingValues_ && self->VolumeChanged) self->VolumeChanged(value);
                   }),
                   this);
  // Play and pause take turns; the window showing everything must not show both.
  gtk_widget_set_no_show_all(play_, TRUE);
  gtk_widget_set_no_show_all(pause_, TRUE);
  gtk_widget_show_all(bar_);
  // Show-all has skipped both play and pause, so this call is what makes the first of them appear.
  SetPlaying(false);
  SetMuted(false);
}

// The handlers carry this object as their data, so they go first: a signal during the teardown
// must not reach it. The references are dropped last, since destroying the bar makes it let go of
// its children.
MediaControlBar::~MediaControlBar() {
  g_signal_handlers_disconnect_by_data(seek_, this);
  g_signal_handlers_disconnect_by_data(volume_, this);
  gtk_widget_destroy(bar_);
  g_object_unref(seek_);
  g_object_unref(volume_);
  g_object_unref(bar_);
}

// The mode is matched without regard to case, and a word other than "full" or "mini" hides the
// whole bar. Play, pause, stop and volume are not touched one by one, which is why they remain in
// "mini".
void MediaControlBar::SetMode(const std::string& uiMode) {
  const bool full = g_ascii_strcasecmp(uiMode.c_str(), "full") == 0;
  const bool mini = g_ascii_strcasecmp(uiMode.c_str(), "mini") == 0;
  gtk_widget_set_visible(bar_, full || mini);
  gtk_widget_set_visible(fullScreen_, full);
  gtk_widget_set_visible(favourite_, full);
  gtk_widget_set_visible(tracks_, full);
  full_ = full;
  ShowTimePlace();
}

void MediaControlBar::ShowTimePlace() {
  // A live stream has no position: the seek bar keeps its place (the bar its
  // height) but shows nothing and takes no input.
  // Nor while the player connects: there is no position to show yet.
  const bool noPosition = live_ || !status_.empty();
  gtk_widget_set_visible(seek_, full_);
  gtk_widget_set_opacity(seek_, noPosition ? 0.0 : 1.0);
  gtk_widget_set_sensitive(seek_, seekable_ && !noPosition);
  gtk_widget_set_visible(time_, full_);
  GtkStyleContext* style = gtk_widget_get_style_context(time_);
  // The badge style goes with the word LIVE only, so it is taken off while a status or a
  // percentage stands in its place.
  if (live_ && buffering_ < 0 && status_.empty()) {
    gtk_style_context_add_class(style, "live");
  } else {
    gtk_style_context_remove_class(style, "live");
  }
  // Later lines win: buffering over status, status over LIVE, LIVE over the times. When the upper
  // one ends, the one below shows again from its field.
  std::string text = live_ ? "LIVE" : times_;
  if (!status_.empty()) text = status_;
  if (buffering_ >= 0) text = "Buffering " + std::to_string(buffering_) + "%";
  gtk_label_set_text(GTK_LABEL(time_), text.c_str());
}

std::string MediaControlBar::TimeText() const {
  return gtk_label_get_text(GTK_LABEL(time_));
}

// times_ keeps its old text, hidden behind LIVE until SetTimes replaces it.
void MediaControlBar::SetLive() {
  live_ = true;
  seekable_ = false;
  ShowTimePlace();
}

void MediaControlBar::SetStatus(const std::string& status) {
  status_ = status;
  ShowTimePlace();
}

void MediaControlBar::SetBuffering(int percent) {
  // -1 stands for no buffering: 99 is shown, while 100 or a negative value ends the display.
  buffering_ = percent >= 0 && percent < 100 ? percent : -1;
  ShowTimePlace();
}

void MediaControlBar::SetTimes(double position, double duration) {
  settingValues_ = true;
  const bool seekable = duration > 0;
  seekable_ = seekable;
  if (seekable) {
    // The range must be set before the value, because GTK clamps a value to the range in force:
    // position 90 of a 300-second clip would end up at 1 in the initial range.
    gtk_range_set_range(GTK_RANGE(seek_), 0.0, duration);
    gtk_range_set_value(GTK_RANGE(seek_), std::min(std::max(position, 0.0), duration));
  } else {
    gtk_range_set_value(GTK_RANGE(seek_), 0.0);
  }
  times_ = FormatTime(position) + " / " + FormatTime(duration);
  // Every call ends the live display, one with a duration of 0 too.
  live_ = false;
  ShowTimePlace();
  settingValues_ = false;
}

// GTK emits "value-changed" from within the set call, so the flag needs to be up only around it;
// without it the player would get its own volume back as a user's change.
void MediaControlBar::SetVolume(double volume) {
  settingValues_ = true;
  gtk_scale_button_set_value(GTK_SCALE_BUTTON(volume_), volume);
  settingValues_ = false;
}

// Changes only the tooltip and the opacity. The slider keeps its level, so nothing has to be
// restored on unmuting.
void MediaControlBar::SetMuted(bool muted) {
  gtk_widget_set_tooltip_text(
      volume_, WithKeyNames(muted ? "Volume: muted ({mute} to hear; {volume-up} and {volume-down})"
                                  : "Volume ({volume-up} and {volume-down}; {mute} mutes)")
                   .c_str());
  // The button's own icon shows the level; a muted bar greys it.
  gtk_widget_set_opacity(volume_, muted ? 0.45 : 1.0);
}

// The new image replaces the button's old one, and the button takes ownership of it.
void MediaControlBar::SetFavourite(bool favourite) {
  gtk_button_set_image(
      GTK_BUTTON(favourite_),
      gtk_image_new_from_icon_name(favourite ? "starred-symbolic" : "non-starred-symbolic",
                                   GTK_ICON_SIZE_SMALL_TOOLBAR));
}

// Exactly one of the two is visible after each call.
void MediaControlBar::SetPlaying(bool playing) {
  // Play and pause share the bar's first place.
  gtk_widget_set_visible(play_, !playing);
  gtk_widget_set_visible(pause_, playing);
}

}  // namespace player
