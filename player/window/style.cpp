/*
 * Loads one fixed style sheet into a GTK CSS provider and attaches it to the default screen, where
 * it styles the widgets that carry its class names. A default screen must exist before the call,
 * so GTK has to be initialised first.
 */
#include "player/window/style.h"

#include <gtk/gtk.h>

namespace player {

namespace {
// A time label that also has the class live matches two rules. Two classes outweigh one in CSS, so
// the live colour wins although the plain rule stands later; font size and margin still come from
// the plain rule.
constexpr const char* kStyle = R"css(
.velmora-video { background-color: #000000; }
.velmora-media-message { color: #ffd890; font-size: 10pt; background-color: rgba(0, 0, 0, 0.7);
                         padding: 2px 8px; border-radius: 4px; }
.velmora-media-prompt { color: #9cc8e4; font-size: 13pt; }
.velmora-banner { background-color: rgba(12, 18, 26, 0.82); border: 1px solid #2c3a4a;
                  border-radius: 6px; padding: 6px 10px; }
.velmora-banner-title { color: #ffffff; font-size: 13pt; font-weight: bold; }
.velmora-banner-detail { color: #9cc8e4; font-size: 10pt; }
.velmora-media-time.live { color: #ffffff; background-color: #c8283c; font-weight: bold;
                           padding: 0 5px; border-radius: 3px; }
.velmora-media-bar { background-color: #18202a; border-top: 1px solid #2c3a4a;
                     padding: 1px 4px; min-height: 30px; }
.velmora-media-bar button { color: #d8e4f0; padding: 2px; min-height: 24px; min-width: 24px; }
.velmora-media-bar button:hover { background: #2c3a4a; }
.velmora-media-time { color: #a8b8c8; font-size: 8pt; margin: 0 4px; }
.velmora-media-bar scale trough { min-height: 4px; background-color: #2c3a4a; }
.velmora-media-bar scale highlight { background-color: #4fb8e0; }
.velmora-media-bar scale slider { min-width: 10px; min-height: 10px; }
)css";
}  // namespace

void InstallStyle() {
  GtkCssProvider* provider = gtk_css_provider_new();
  // The length -1 makes GTK read up to the terminating NUL.
  gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen keeps its own reference, so the provider outlives this one.
  g_object_unref(provider);
}

}  // namespace player
