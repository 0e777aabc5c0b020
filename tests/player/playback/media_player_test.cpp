// WindowsMediaPlayer1 on its own: GStreamer's playbin with the GTK video sink
// in a window of a virtual X server, with a silent audio sink.
#include "player/playback/media_player.h"
#include "player/window/style.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/glib_loop.h"
#include "tests/support/eventually.h"
#include "tests/support/toolkit/toolkit_environment.h"

namespace player {
namespace {

using namespace std::chrono_literals;
using testsupport::Eventually;

// Searches depth first and returns the first match, which may be the root itself. Subclasses of
// the type match too. The loop ends as soon as something is found, so the list is still freed on
// the one way out.
GtkWidget* FindChild(GtkWidget* root, GType type) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* c = children; c != nullptr && found == nullptr; c = c->next) {
    found = FindChild(GTK_WIDGET(c->data), type);
  }
  g_list_free(children);
  return found;
}

// A visible pop-up menu anywhere in the program.
bool MenuShown() {
  // GTK shows a menu in a pop-up window of its own, which is why the search goes through the
  // program's toplevels and not the player's widgets. The list is the caller's to free, the
  // windows are not.
  GList* windows = gtk_window_list_toplevels();
  bool shown = false;
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
        FindChild(GTK_WIDGET(w->data), GTK_TYPE_MENU) != nullptr &&
        gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_POPUP) {
      shown = true;
    }
  }
  g_list_free(windows);
  return shown;
}

// Puts a real player into a real window for each test. States reach states_ through the observer,
// so a test that cares only about what comes next clears the list first. Eventually and Holds are
// used where a result may take time; plain checks right after a call demand that it took effect at
// once.
class MediaPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
    media_ = std::make_unique<MediaPlayer>(320, 240, loop_);
    media_->StateObserver = [this](const std::string& s) { states_.push_back(s); };
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), media_->widget());
    gtk_widget_show_all(window_);
    // Waits for the window to be on the screen, because RightClick needs the picture's GdkWindow
    // and the label test needs real allocations.
    ASSERT_TRUE(Eventually([this] { return gtk_widget_get_mapped(window_) != 0; }));
  }
  void TearDown() override {
    // A skipped SetUp also ends here, before a window was made.
    if (window_ == nullptr) return;
    // Destroying a window destroys the children still in it, so the player's widget is taken out
    // first, while both are alive. The player then goes before states_, which its observer writes
    // to.
    gtk_container_remove(GTK_CONTAINER(window_), media_->widget());
    media_.reset();
    gtk_widget_destroy(window_);
  }
  // A right click on the picture.
  void RightClick() {
    GtkWidget* area = FindChild(media_->widget(), GTK_TYPE_EVENT_BOX);  // around the picture
    ASSERT_NE(area, nullptr);
    GdkEvent* e = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free drops a reference to the event's window, so one is taken for it here; without
    // it the picture's window would lose a reference it still needs.
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
    e->button.button = GDK_BUTTON_SECONDARY;
    e->button.x = 50;
    e->button.y = 50;
    e->button.time = GDK_CURRENT_TIME;
    // GTK expects a button event to carry the device it came from, which a hand-made event lacks.
    gdk_event_set_device(
        e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    // Hands the event straight to the widget, so the test does not depend on where the X server's
    // pointer is.
    gtk_widget_event(area, e);
    gdk_event_free(e);
  }
  // The visible label with this text inside the player.
  GtkWidget* FindLabel(const std::string& text) {
    // Walks the tree with a list of widgets still to look at instead of recursion. Only the
    // label's own visible flag is tested: a label inside a hidden parent would still be found.
    std::vector<GtkWidget*> todo{media_->widget()};
    while (!todo.empty()) {
      GtkWidget* w = todo.back();
      todo.pop_back();
      if (GTK_IS_LABEL(w) && gtk_widget_get_visible(w) &&
          text == gtk_label_get_text(GTK_LABEL(w))) {
        return w;
      }
      if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* c = children; c != nullptr; c = c->next) todo.push_back(GTK_WIDGET(c->data));
        g_list_free(children);
      }
    }
    return nullptr;
  }
  bool Saw(const std::string& state) const {
    return std::find(states_.begin(), states_.end(), state) != states_.end();
  }

  gtkhost::GLibLoop loop_;
  std::unique_ptr<MediaPlayer> media_;
  std::vector<std::string> states_;
  GtkWidget* window_ = nullptr;
};

TEST_F(MediaPlayerTest, ContextMenuFollowsTheSetting) {
  EXPECT_TRUE(media_->enableContextMenu());
  RightClick();
  EXPECT_TRUE(Eventually(MenuShown, 3s)) << "a menu with play, pause, stop and full screen";
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    // The menu is closed and seen to be gone before the setting changes; otherwise the first menu
    // would be taken for one opened by the second click.
    if (GtkWidget* menu = FindChild(GTK_WIDGET(w->data), GTK_TYPE_MENU)) {
      gtk_menu_popdown(GTK_MENU(menu));
    }
  }
  g_list_free(windows);
  Eventually([] { return !MenuShown(); }, 3s);

  media_->enableContextMenu(false);
  RightClick();
  // That nothing appears can only be shown by watching for a while, hence Holds and not a single
  // look.
  EXPECT_TRUE(testsupport::Holds([] { return !MenuShown(); }, 500ms));
}

TEST_F(MediaPlayerTest, AnEmptyAddressStopsAndAnUnplayableOneShowsItsError) {
  // An empty address is answered within the call, so state and message are checked without
  // waiting. A missing file is found out later: the connecting texts are read first, then the
  // error is awaited.
  media_->URL("");
  EXPECT_EQ(media_->URL(), "");
  EXPECT_TRUE(Saw("STOPPED"));
  EXPECT_EQ(media_->Message(), "No channel address: the channel link handed over was empty.");

  media_->URL("/nonexistent/channel.webm");
  // Until there is a picture or a failure, the area and the bar say what goes on.
  EXPECT_EQ(media_->Message(), "Connecting to /nonexistent/channel.webm\u2026");
  EXPECT_EQ(media_->TimeText(), "Connecting\u2026");
  ASSERT_TRUE(Eventually([this] { return Saw("ERROR"); }));
  EXPECT_EQ(media_->Message(), "Cannot play /nonexistent/channel.webm: there is no such file.");
  // The failure also takes the connecting text off the bar, which falls back to its empty times.
  EXPECT_EQ(media_->TimeText(), "0:00 / 0:00");
  EXPECT_FALSE(Saw("PLAYING"));
  // A new address replaces the message.
  media_->URL("");
  EXPECT_EQ(media_->Message(), "No channel address: the channel link handed over was empty.");
}

TEST_F(MediaPlayerTest, TextsThatAreNoAddressSayWhyAndPlayNothing) {
  struct Case {
    const char* handed;
    const char* message;
  };
  // An absolute path is playable, as the other tests show, but a relative one is refused. A lone
  // space counts as empty and gets the message for an empty link, not one that quotes it.
  const Case cases[] = {
      {"Done", "No channel address: \"Done\" is not an address this player can open."},
      {"clips/a.webm",
       "No channel address: \"clips/a.webm\" is not an address this player can "
       "open."},
      {"javascript:void(0)",
       "No channel address: \"javascript:void(0)\" is not an address this "
       "player can open."},
      {" ", "No channel address: the channel link handed over was empty."},
  };
  for (const Case& c : cases) {
    // Cleared for each address, so that the comparison below demands exactly one STOPPED from this
    // hand-off and nothing else.
    states_.clear();
    media_->URL(c.handed);
    EXPECT_EQ(media_->Message(), c.message) << c.handed;
    EXPECT_EQ(states_, std::vector<std::string>{"STOPPED"}) << c.handed;
    media_->Play();  // nothing to play: the message stays
    EXPECT_EQ(media_->Message(), c.message) << c.handed;
  }
  // A start or a failure would be told later, from the loop, so half a second is watched for
  // either.
  EXPECT_TRUE(testsupport::Holds([this] { return !Saw("PLAYING") && !Saw("ERROR"); }, 500ms));
}

TEST_F(MediaPlayerTest, AMessageIsWrappedWholeAboveTheKeptBand) {
  // The window keeps the bottom of the picture for its hint label.
  media_->KeepMessagesAbove(150);
  media_->URL(
      "No address at all, but a long text that cannot fit on one line of a player that is "
      "only three hundred and twenty pixels wide, so it has to wrap");
  GtkWidget* label = nullptr;
  Eventually([&] {
    label = FindLabel(media_->Message());
    // GTK reports a height of 1 for a widget that has not been laid out yet; anything more means
    // the label has its real place.
    return label != nullptr && gtk_widget_get_allocated_height(label) > 1;
  });
  ASSERT_NE(label, nullptr);
  GtkAllocation place;
  gtk_widget_get_allocation(label, &place);
  GtkWidget* stack = gtk_widget_get_parent(label);
  // An overlaid child may sit in a window of its own: its place in the picture.
  ASSERT_TRUE(gtk_widget_translate_coordinates(label, stack, 0, 0, &place.x, &place.y));
  // The label keeps 8 pixels free on both sides: in a picture 320 wide it must lie between 8 and
  // 312.
  EXPECT_GE(place.x, 8);
  EXPECT_LE(place.x + place.width, gtk_widget_get_allocated_width(stack) - 8);
  EXPECT_LE(place.y + place.height, 150);
  EXPECT_GE(place.y, 0);
  // Every line is shown: the allocation holds the wrapped text's full height.
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
  EXPECT_GT(pango_layout_get_line_count(layout), 2);
  EXPECT_FALSE(pango_layout_is_ellipsized(layout));
  int minimum = 0, natural = 0;
  // Asks what height the text needs at the width it really got. A smaller allocation would cut
  // lines off even though the layout itself is not ellipsized.
  gtk_widget_get_preferred_height_for_width(label, place.width, &minimum, &natural);
  EXPECT_GE(place.height, natural);
}

// A test picture and tone of `frames` pictures at 25 a second, made here;
// with `languages`, a Matroska clip with an English and a French sound track
// and English subtitles instead.
void MakeClip(char* path, int frames, bool languages = false) {
  // mkstemps writes the chosen name into path, so callers pass a writable array, not a literal.
  // The number is the length of the ending it must leave alone: 4 for ".mkv", 5 for ".webm". The
  // file is only reserved here; filesink fills it.
  const int fd = mkstemps(path, languages ? 4 : 5);
  ASSERT_GE(fd, 0);
  close(fd);
  // The picture sets the length: 50 frames at 25 a second make 2 s, while 20 sound buffers of the
  // usual 1024 samples last about half a second at 44.1 kHz.
  std::string pipeline = "videotestsrc num-buffers=" + std::to_string(frames) +
                         " ! video/x-raw,width=64,height=48,framerate=25/1 ! vp8enc ! "
                         "webmmux name=m ! filesink location=" +
                         std::string(path) +
                         " audiotestsrc num-buffers=20 ! audioconvert ! vorbisenc ! m.";
  if (languages) {
    // The subtitles lie beside the clip under its name plus ".srt", and the caller removes both.
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // pipeline reads it.
    const std::string words = std::string(path) + ".srt";
    std::ofstream(words) << "1\n00:00:00,000 --> 00:00:09,000\nHello\n";
    pipeline = "matroskamux name=m ! filesink location=" + std::string(path) +
               " videotestsrc num-buffers=" + std::to_string(frames) +
               " ! video/x-raw,width=64,height=48,framerate=25/1 ! vp8enc ! m."
               " audiotestsrc num-buffers=200 ! audioconvert ! vorbisenc ! "
               "taginject tags=\"language-code=en,title=Main\" ! m."
               " audiotestsrc num-buffers=200 ! audioconvert ! vorbisenc ! "
               "taginject tags=\"language-code=fr,title=Commentaire\" ! m."
               " filesrc location=" +
               words + " ! subparse ! taginject tags=\"language-code=en\" ! m.";
  }
  GError* error = nullptr;
  GstElement* make = gst_parse_launch(pipeline.c_str(), &error);
  ASSERT_NE(make, nullptr) << (error ? error->message : "");
  gst_element_set_state(make, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(make);
  // Blocks on the bus without a main loop until the clip is written whole, which EOS tells, or an
  // error comes. Null means that 20 s went by with neither.
  GstMessage* end = gst_bus_timed_pop_filtered(
      bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
  gst_message_unref(end);
  gst_object_unref(bus);
  // GStreamer requires an element to be back in the NULL state before its last reference is
  // dropped.
  gst_element_set_state(make, GST_STATE_NULL);
  gst_object_unref(make);
}

TEST_F(MediaPlayerTest, TheEndOfAClipShowsEndedAndPlayStartsItAgain) {
  char path[] = "/tmp/velmora-clip-XXXXXX.webm";
  MakeClip(path, 50);
  media_->URL(path);
  ASSERT_TRUE(Eventually([this] { return Saw("ENDED"); })) << media_->Message();
  EXPECT_EQ(media_->Message(), "Ended");
  EXPECT_TRUE(Saw("PLAYING"));
  // Where it ended, as a clip (no LIVE), not reset to nothing.
  EXPECT_EQ(media_->TimeText(), "0:02 / 0:02");

  // Forgets the first run, so that the PLAYING and ENDED awaited below must come from the second.
  states_.clear();
  media_->Play();
  EXPECT_EQ(media_->Message(), "");
  ASSERT_TRUE(Eventually([this] { return Saw("PLAYING"); }));
  ASSERT_TRUE(Eventually([this] { return Saw("ENDED"); })) << "played to its end once more";
  EXPECT_EQ(media_->Message(), "Ended");
  std::remove(path);
}

TEST_F(MediaPlayerTest, TheTrackKeysGoThroughTheTracksAndShapesAndSayWhichIsChosen) {
  char path[] = "/tmp/velmora-clip-XXXXXX.mkv";
  // 250 frames make 10 s, which leaves time to go through the tracks while the clip still plays.
  MakeClip(path, 250, true);
  media_->URL(path);
  ASSERT_TRUE(Eventually([this] { return Saw("PLAYING"); })) << media_->Message();
  // PLAYING alone does not promise a full track list, so the test waits until both sound tracks
  // and the subtitles are known and the first sound track is the current one.
  ASSERT_TRUE(Eventually([this] {
    const TrackList& t = media_->Tracks();
    return t.audio.size() == 2 && t.subtitles.size() == 1 && t.currentAudio == 0;
  }));
  EXPECT_EQ(media_->NextAudioTrack(), "Audio: French, Commentaire");
  EXPECT_EQ(media_->Tracks().currentAudio, 1);
  EXPECT_EQ(media_->NextAudioTrack(), "Audio: English, Main") << "round again";
  EXPECT_EQ(media_->Tracks().currentSubtitle, -1) << "subtitles start off";
  // "Off" is a place of its own in the round, told as -1: with one subtitle track the choice goes
  // from -1 to 0 and back to -1.
  EXPECT_EQ(media_->NextSubtitles(), "Subtitles: English");
  EXPECT_EQ(media_->Tracks().currentSubtitle, 0);
  EXPECT_EQ(media_->NextSubtitles(), "Subtitles: off");
  EXPECT_EQ(media_->Tracks().currentSubtitle, -1);
  // A braced list evaluates its entries from left to right, so the four calls happen in the order
  // compared below. The fourth comes round to "auto".
  const std::vector<std::string> shapes = {media_->NextPictureShape(), media_->NextPictureShape(),
                                           media_->NextPictureShape(), media_->NextPictureShape()};
  EXPECT_EQ(shapes, (std::vector<std::string>{"Picture: 16:9", "Picture: 4:3", "Picture: fill",
                                              "Picture: auto"}));
  media_->Stop();
  std::remove(path);
  std::remove((std::string(path) + ".srt").c_str());
}

TEST_F(MediaPlayerTest, ThePromptShowsUntilTheFirstHandOff) {
  EXPECT_EQ(media_->Prompt(), "Point at a channel on the right and click it");
  EXPECT_EQ(media_->Message(), "");
  // Even an empty address counts as a hand-off: its message replaces the prompt, and the prompt
  // stays away from then on.
  media_->URL("");
  EXPECT_EQ(media_->Prompt(), "") << "a message in its place";

  // Nor does it come back over a channel, or once it is stopped.
  char path[] = "/tmp/velmora-clip-XXXXXX.webm";
  MakeClip(path, 50);
  media_->URL(path);
  ASSERT_TRUE(Eventually([this] { return Saw("PLAYING"); })) << media_->Message();
  EXPECT_EQ(media_->Message(), "");
  EXPECT_EQ(media_->Prompt(), "");
  media_->Stop();
  EXPECT_EQ(media_->Prompt(), "");
  std::remove(path);
}

TEST_F(MediaPlayerTest, PlaysAStreamWithoutASoundDeviceAndStops) {
  // A test picture and tone, made here, played from a file address.
  char path[] = "/tmp/velmora-clip-XXXXXX.webm";
  MakeClip(path, 50);

  media_->URL(path);  // a local path becomes a file address
  ASSERT_TRUE(Eventually([this] { return Saw("PLAYING"); })) << media_->Message();
  // Pausing is awaited, as the pipeline gets there in its own time; STOPPED must already be told
  // when Stop returns.
  media_->Pause();
  EXPECT_TRUE(Eventually([this] { return states_.back() == "PAUSED"; }));
  media_->Stop();
  EXPECT_EQ(states_.back(), "STOPPED");
  std::remove(path);
}

TEST_F(MediaPlayerTest, FullScreenMovesThePictureOutAndBack) {
  EXPECT_FALSE(media_->FullScreen());
  media_->ToggleFullScreen();
  EXPECT_TRUE(media_->FullScreen());
  // The search starts at the player's own widget, so finding no event box there means that the
  // picture now hangs in another window.
  EXPECT_EQ(FindChild(media_->widget(), GTK_TYPE_EVENT_BOX), nullptr) << "the picture left";
  media_->ToggleFullScreen();
  EXPECT_FALSE(media_->FullScreen());
  EXPECT_NE(FindChild(media_->widget(), GTK_TYPE_EVENT_BOX), nullptr) << "and came back";
}

TEST_F(MediaPlayerTest, UiModeChoosesTheControls) {
  // The bar is looked at through its seek scale, the one part that "mini" hides.
  GtkWidget* bar = FindChild(media_->widget(), GTK_TYPE_SCALE);
  ASSERT_NE(bar, nullptr);
  media_->uiMode("full");
  EXPECT_TRUE(gtk_widget_get_visible(bar)) << "the seek bar is part of the full bar";
  media_->uiMode("mini");
  EXPECT_FALSE(gtk_widget_get_visible(bar));
  media_->uiMode("invisible");
  // gtk_widget_get_visible reads a widget's own flag and not its parents', so "invisible" is
  // checked on the player's widget itself, not on the scale.
  EXPECT_FALSE(gtk_widget_get_visible(media_->widget()));
  media_->uiMode("full");
  EXPECT_TRUE(gtk_widget_get_visible(media_->widget()));
  EXPECT_EQ(media_->uiMode(), "full");
}

// The steps build on each other, so their order matters. Buffering only covers the text: 45 leaves
// the clip's scale shown, 0 leaves it hidden under LIVE. Both 100 and -1 end the buffering, while
// 0 is still a percentage to show. SetTimes, even with zeros, ends LIVE.
TEST(MediaControlBarTime, ShowsTimesLiveOrTheBufferingPercentage) {
  if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
  InstallStyle();  // the window's look, the LIVE badge's among it
  MediaControlBar bar;
  GtkWidget* seek = FindChild(bar.widget(), GTK_TYPE_SCALE);
  ASSERT_NE(seek, nullptr);
  struct Step {
    std::function<void()> act;
    std::string text;
    bool seekShown;
  };
  const Step steps[] = {
      {[&] { bar.SetTimes(65, 180); }, "1:05 / 3:00", true},
      {[&] { bar.SetBuffering(45); }, "Buffering 45%", true},
      {[&] { bar.SetBuffering(100); }, "1:05 / 3:00", true},
      {[&] { bar.SetLive(); }, "LIVE", false},
      {[&] { bar.SetBuffering(0); }, "Buffering 0%", false},
      {[&] { bar.SetBuffering(-1); }, "LIVE", false},
      {[&] { bar.SetTimes(0, 0); }, "0:00 / 0:00", true},
  };
  int n = 0;
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(bar.TimeText(), step.text) << "step " << n;
    // The scale may be hidden by its opacity alone, so both that and the visible flag are asked.
    const bool seekShown = gtk_widget_get_visible(seek) && gtk_widget_get_opacity(seek) > 0;
    EXPECT_EQ(seekShown, step.seekShown) << "step " << n;
    // A fully transparent widget still takes clicks and keys, so it must be insensitive too.
    if (!step.seekShown) {
      EXPECT_FALSE(gtk_widget_get_sensitive(seek)) << "step " << n;
    }
    ++n;
  }
  // The picture above does not jump when the time place changes.
  bar.SetTimes(65, 180);
  int minimum = 0, times = 0, live = 0;
  // The last argument receives the natural height, the one compared; the minimum is overwritten
  // and not used.
  gtk_widget_get_preferred_height(bar.widget(), &minimum, &times);
  bar.SetLive();
  gtk_widget_get_preferred_height(bar.widget(), &minimum, &live);
  EXPECT_EQ(live, times);
  bar.SetMode("mini");
  bar.SetLive();
  EXPECT_FALSE(gtk_widget_get_visible(seek)) << "mini has no seek bar, live or not";
}

TEST(MediaAddresses, PathsBecomeFileAddressesAndTheRestStaysAsItIs) {
  EXPECT_EQ(ToPlaybackUri("http://127.0.0.1:8080/clips/a.webm"),
            "http://127.0.0.1:8080/clips/a.webm");
  // Only the absolute path is rewritten, with its space escaped as %20. Text that is no address
  // comes back unchanged, space included, so refusing it is left to others.
  EXPECT_EQ(ToPlaybackUri("/tmp/a b.webm"), "file:///tmp/a%20b.webm");
  EXPECT_EQ(ToPlaybackUri(""), "");
  EXPECT_EQ(ToPlaybackUri("no address"), "no address");
  EXPECT_EQ(FormatTime(0), "0:00");
  // Fractions are cut off, not rounded: 59.9 stays 0:59. Hours appear only when needed, as in 3725
  // = 3600 + 2 * 60 + 5, and a negative time counts as zero.
  EXPECT_EQ(FormatTime(59.9), "0:59");
  EXPECT_EQ(FormatTime(61), "1:01");
  EXPECT_EQ(FormatTime(3725), "1:02:05");
  EXPECT_EQ(FormatTime(-3), "0:00");
}

}  // namespace
}  // namespace player
