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

TEST(MediaControlBar, TooltipsNameTheKeys) {
  if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
  MediaControlBar bar;
  const std::vector<std::string> tips = Tooltips(bar.widget());
  struct Case {
    const char* control;  // the start of its tooltip
    const char* keys;     // what it must name
  };
  const Case cases[] = {
      {"Play", "Space"},         {"Pause", "Space"}, {"Seek", "Left and Right"},
      {"Volume", "Up and Down"}, {"Volume", "M "},   {"Full screen", "F or Enter"},
      {"Full screen", "Escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + ": " + c.keys);
    bool found = false;
    for (const std::string& tip : tips) {
      found = found || (tip.rfind(c.control, 0) == 0 && tip.find(c.keys) != std::string::npos);
    }
    EXPECT_TRUE(found) << testing::PrintToString(tips);
  }
  bar.SetMuted(true);
  bool saysMuted = false;
  for (const std::string& tip : Tooltips(bar.widget())) {
    saysMuted = saysMuted || tip.find("muted") != std::string::npos;
  }
  EXPECT_TRUE(saysMuted) << "the volume's tooltip says it is muted";
}

}  // namespace
}  // namespace player
