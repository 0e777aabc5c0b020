/*
 * Holds the layering rules as one table of path prefixes and decides which of them an include
 * breaks. Governs looks at the including file only, Breaks adds the test of the included path, and
 * BrokenRules runs Breaks over a whole table. Everything is plain text comparison without touching
 * the disk, so paths must already be relative to the source folder and use forward slashes.
 */
#include "tests/architecture/layering_rules.h"

#include <algorithm>

namespace layering {
namespace {

// An empty list matches nothing: an empty notIn exempts no file and an empty allowed excuses no
// include. The trailing slash in a prefix matters: "gtk/" matches only paths inside that folder,
// while "cairo" matches both "cairo.h" and "cairo/cairo.h".
bool BeginsWithAny(std::string_view path, const std::vector<std::string_view>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view prefix) { return path.starts_with(prefix); });
}

}  // namespace

const std::vector<IncludeRule>& ProjectRules() {
  // Built on the first call, so it is ready even when test registration asks for it during static
  // initialization. Rules overlap and are judged separately: an engine file including something
  // from player/channels/ breaks both PlaybackEngineIsToolkitFree and PlaybackKnowsNoChannelList.
  // Names become test names, so they must stay unique and alphanumeric, and reordering entries
  // changes the order BrokenRules reports.
  static const std::vector<IncludeRule> rules = {
      {"PlatformIsTheBottomLayer",
       "platform/ is below anigif/ and player/ and includes neither",
       "platform/",
       {},
       {"anigif/", "player/"},
       {}},
      {"AnigifIsBelowThePlayer",
       "anigif/ is below player/ and never includes it",
       "anigif/",
       {},
       {"player/"},
       {}},
      {"ToolsStayOutOfThePlayer",
       "tools/ may use anigif/ and platform/ but not player/",
       "tools/",
       {},
       {"player/"},
       {}},
      {"AnigifIsToolkitFree",
       "anigif/ includes no GTK, GDK, GLib, GStreamer, giflib, libsoup, WebKit, cairo or pango "
       "header",
       "anigif/",
       {},
       {"gtk/", "gdk/", "gdk-pixbuf/", "glib.h", "glib/", "glib-object.h", "gio/", "gobject/",
        "gst/", "gif_lib.h", "libsoup/", "webkit2/", "webkit/", "cairo", "pango/"},
       {}},
      {"PlaybackEngineIsToolkitFree",
       "player/playback/engine/ includes no GTK, GDK or WebKit header, nothing from platform/gtk/, "
       "and from player/ only the engine and player/test_status.h",
       "player/playback/engine/",
       {},
       {"gtk/", "gdk/", "webkit2/", "platform/gtk/", "player/"},
       {"player/playback/engine/", "player/test_status.h"}},
      {"TheProgramsStartIsThePlayersTopRoom",
       "player/app/ (main, help, the runtime folder) is above the other rooms of player/; none of "
       "them includes it",
       "player/",
       {"player/app/"},
       {"player/app/"},
       {}},
      {"TheWindowWiresTheRoomsBelowIt",
       "player/window/ wires channels, desktop, playback, keys and layout; none of them includes "
       "it",
       "player/",
       {"player/app/", "player/window/"},
       {"player/window/"},
       {}},
      {"ChannelsAndPlaybackStandApart",
       "player/channels/ and player/playback/ know nothing of each other: the window hands "
       "channels to the player",
       "player/channels/",
       {},
       {"player/playback/"},
       {}},
      {"PlaybackKnowsNoChannelList",
       "player/playback/ and player/channels/ know nothing of each other: the window hands "
       "channels to the player",
       "player/playback/",
       {},
       {"player/channels/"},
       {}},
      {"TheViewersStateStandsAlone",
       "player/desktop/ (what the player remembers of the viewer) includes no GTK, GDK or WebKit "
       "header, nothing from platform/gtk/, and from player/ only itself and "
       "player/test_status.h",
       "player/desktop/",
       {},
       {"gtk/", "gdk/", "webkit2/", "platform/gtk/", "player/"},
       {"player/desktop/", "player/test_status.h"}},
      {"TheKeyTableIsABottomRoom",
       "player/keys/ is data the rooms above read; it includes nothing else of player/",
       "player/keys/",
       {},
       {"player/"},
       {"player/keys/"}},
      {"TheStoredLayoutIsABottomRoom",
       "player/layout/ (the stored layout's formats) includes nothing else of player/",
       "player/layout/",
       {},
       {"player/"},
       {"player/layout/"}},
      {"PlatformServicesAreToolkitFree",
       "platform/ outside platform/gtk/ and platform/net/ includes neither of those two",
       "platform/",
       {"platform/gtk/", "platform/net/"},
       {"platform/gtk/", "platform/net/"},
       {}},
  };
  return rules;
}

// With in "player/" and notIn "player/app/" and "player/window/", a file in player/desktop/ is
// governed and one in player/window/ is not.
bool Governs(const IncludeRule& rule, std::string_view file) {
  return file.starts_with(rule.in) && !BeginsWithAny(file, rule.notIn);
}

// An allowed prefix carves an exception out of a wider ban: for an engine file "player/" is
// banned, yet "player/test_status.h" passes, while "player/playback/media_player.h" does not. The
// exception counts for this rule alone.
bool Breaks(const IncludeRule& rule, std::string_view file, std::string_view target) {
  return Governs(rule, file) && BeginsWithAny(target, rule.banned) &&
         !BeginsWithAny(target, rule.allowed);
}

std::vector<std::string> BrokenRules(const std::vector<IncludeRule>& rules, std::string_view file,
                                     std::string_view target) {
  std::vector<std::string> broken;
  for (const IncludeRule& rule : rules) {
    // Copies the name into a string of its own, so the result does not depend on the lifetime of
    // the rules.
    if (Breaks(rule, file, target)) broken.emplace_back(rule.name);
  }
  return broken;
}

}  // namespace layering
