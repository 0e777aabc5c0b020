// The media player's control bar on its own: its tooltips name the keys that
// do what each control does.
#include "player/playback/media_control_bar.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/toolkit/toolkit_environment.h"

namespace player {
namespace {

// Every tooltip of the bar's controls, in their order.
std::vector<std::string> Tooltips(GtkWidget* bar) {
  // gtk_container_get_children gives a new list but not the widgets in it, so only the list is
  // freed. Each tooltip text is a copy to free as well; it is null for a control without a
  // tooltip, which g_free accepts.
  std::vector<std::string> out;
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* c = children; c != nullptr; c = c->next) {
    gchar* text = gtk_widget_get_tooltip_text(GTK_WIDGET(c->data));
    if (text != nullptr) out.emplace_back(text);
    g_free(text);
  }
  g_list_free(children);
  return out;
}

// The bar's seek scale.
GtkWidget* SeekScale(GtkWidget* bar) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* c = children; c != nullptr; c = c->next) {
    // The walk does not stop at a match: of several scales the last would be returned, and null if
    // there is none.
    if (GTK_IS_SCALE(c->data)) found = GTK_WIDGET(c->data);
  }
  g_list_free(children);
  return found;
}

// Buffering covers a status, and a status covers the times or LIVE. Taking a cover off must show
// what lay below: 65 and 180 seconds read 1:05 / 3:00 again without another SetTimes.
TEST(MediaControlBar, TheTimePlaceSaysWhatThePlayerDoesAndOffersASeekOnlyWithAPosition) {
  if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
  MediaControlBar bar;
  GtkWidget* seek = SeekScale(bar.widget());
  ASSERT_NE(seek, nullptr);
  auto offered = [&] {
    return gtk_widget_get_sensitive(seek) && gtk_widget_get_opacity(seek) > 0.5;
  };
  bar.SetTimes(65, 180);
  EXPECT_EQ(bar.TimeText(), "1:05 / 3:00");
  EXPECT_TRUE(offered());
  bar.SetStatus("Reconnecting\u2026");
  EXPECT_EQ(bar.TimeText(), "Reconnecting\u2026");
  EXPECT_FALSE(offered()) << "no position while it connects";
  bar.SetBuffering(40);
  EXPECT_EQ(bar.TimeText(), "Buffering 40%");
  bar.SetBuffering(-1);
  EXPECT_EQ(bar.TimeText(), "Reconnecting\u2026");
  bar.SetStatus({});
  EXPECT_EQ(bar.TimeText(), "1:05 / 3:00");
  EXPECT_TRUE(offered()) << "the clip's position is back";
  bar.SetLive();
  EXPECT_EQ(bar.TimeText(), "LIVE");
  EXPECT_FALSE(offered());
  // A status laid over LIVE and taken off again must not bring the seek scale back.
  bar.SetStatus("Connecting\u2026");
  bar.SetStatus({});
  EXPECT_FALSE(offered()) << "still live";
}

TEST(MediaControlBar, TooltipsNameTheKeys) {
  if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
  MediaControlBar bar;
  const std::vector<std::string> tips = Tooltips(bar.widget());
  struct Case {
    const char* control;  // the start of its tooltip
    const char* keys;     // what it must name
  };
  const Case cases[] = {
      {"Play", "Space"},          {"Pause", "Space"},
      {"Seek", "Left and Right"}, {"Volume", "Up or + and Down or -"},
      {"Volume", "M "},           {"Full screen", "F;"},
      {"Full screen", "Escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + ": " + c.keys);
    bool found = false;
    for (const std::string& tip : tips) {
      // One and the same tooltip must start with the control's name and contain the keys. "F;" is
      // sought with its punctuation, since the F of "Full screen" would match by itself.
      found = found || (tip.rfind(c.control, 0) == 0 && tip.find(c.keys) != std::string::npos);
    }
    EXPECT_TRUE(found) << testing::PrintToString(tips);
  }
  bar.SetMuted(true);
  bool saysMuted = false;
  // The list above holds copies from before the mute, so the tooltips are read anew.
  for (const std::string& tip : Tooltips(bar.widget())) {
    saysMuted = saysMuted || tip.find("muted") != std::string::npos;
  }
  EXPECT_TRUE(saysMuted) << "the volume's tooltip says it is muted";
}

}  // namespace
}  // namespace player
