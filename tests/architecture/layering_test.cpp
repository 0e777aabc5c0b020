// The layers hold in the sources: no file includes one from a layer above it,
// and the parts kept free of the toolkit include none of its headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/architecture/include_scan.h"
#include "tests/architecture/layering_rules.h"
#include "tests/support/temp_folder.h"

namespace layering {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// IncludeRule and not in the unnamed one below. Failure output then shows the rule's name instead
// of its raw bytes.
void PrintTo(const IncludeRule& rule, std::ostream* out) {
  *out << rule.name;
}

namespace {

namespace fs = std::filesystem;

// Checks the table against made-up includes; the paths are only compared as text, so none of the
// files has to exist.
TEST(LayeringRules, CatchWhatTheyAreFor) {
  struct Case {
    const char* file;
    const char* target;
    // The exact expected list, in table order; empty when the include is fine.
    std::vector<std::string> broken;
  };
  const Case cases[] = {
      // Downward and sideways includes are what the layers are for.
      {"anigif/render/frame.cpp", "platform/gdi/gdi_surface.h", {}},
      {"anigif/render/frame.cpp", "anigif/decode/gif_parser.h", {}},
      {"player/window/form1.cpp", "anigif/surface/ucAniGIF.h", {}},
      {"player/window/form1.cpp", "gtk/gtk.h", {}},
      {"tools/anigif/play/main.cpp", "gtk/gtk.h", {}},
      {"tools/anigif/main.cpp", "platform/net/soup_download_service.h", {}},
      {"platform/gtk/glib_loop.cpp", "platform/net/soup_download_service.h", {}},
      {"platform/net/soup_download_service.cpp", "libsoup/soup.h", {}},
      {"platform/picture/gif_decoder.cpp", "gif_lib.h", {}},
      // Upward.
      {"anigif/render/frame.cpp", "player/test_status.h", {"AnigifIsBelowThePlayer"}},
      {"platform/gdi/dc.cpp", "anigif/surface/ucAniGIF.h", {"PlatformIsTheBottomLayer"}},
      {"platform/gtk/control_widget.cpp", "player/window/form1.h", {"PlatformIsTheBottomLayer"}},
      {"tools/anigif/main.cpp", "player/layout/form_description.h", {"ToolsStayOutOfThePlayer"}},
      // The toolkit where it does not belong.
      {"anigif/decode/gif_loader.cpp", "gif_lib.h", {"AnigifIsToolkitFree"}},
      {"anigif/surface/ucAniGIF.h", "glib.h", {"AnigifIsToolkitFree"}},
      {"anigif/surface/ucAniGIF.h", "gst/gst.h", {"AnigifIsToolkitFree"}},
      {"anigif/surface/ucAniGIF.h", "cairo.h", {"AnigifIsToolkitFree"}},
      {"player/playback/engine/audio_sink.cpp", "gtk/gtk.h", {"PlaybackEngineIsToolkitFree"}},
      {"player/playback/engine/audio_sink.cpp",
       "platform/gtk/glib_loop.h",
       {"PlaybackEngineIsToolkitFree"}},
      {"player/playback/engine/playback_problem.cpp",
       "player/playback/media_player.h",
       {"PlaybackEngineIsToolkitFree"}},
      {"platform/picture/gif_decoder.cpp",
       "platform/gtk/glib_loop.h",
       {"PlatformServicesAreToolkitFree"}},
      {"platform/store/settings.cpp", "platform/net/http.h", {"PlatformServicesAreToolkitFree"}},
      // What the engine may use.
      {"player/playback/engine/audio_sink.cpp", "gst/gst.h", {}},
      {"player/playback/engine/connection_check.h", "gio/gio.h", {}},
      {"player/playback/engine/connection_check.h",
       "player/playback/engine/playback_problem.h",
       {}},
      {"player/playback/engine/audio_sink.cpp", "player/test_status.h", {}},
      {"player/playback/media_player.cpp", "gtk/gtk.h", {}},
      // The viewer's state sits below the window, beside channels and playback.
      {"player/window/form1.cpp", "player/desktop/state_file.h", {}},
      {"player/desktop/state_file.cpp", "player/desktop/viewer_state.h", {}},
      {"player/desktop/state_file.cpp", "player/test_status.h", {}},
      {"player/desktop/state_file.cpp", "glib.h", {}},
      {"player/desktop/viewer_state.cpp",
       "player/channels/m3u_playlist.h",
       {"TheViewersStateStandsAlone"}},
      {"player/desktop/state_file.cpp",
       "player/window/form1.h",
       {"TheWindowWiresTheRoomsBelowIt", "TheViewersStateStandsAlone"}},
      {"player/desktop/viewer_state.cpp", "gtk/gtk.h", {"TheViewersStateStandsAlone"}},
      // Not even the engine is below anigif/.
      {"anigif/render/frame.cpp",
       "player/playback/engine/audio_sink.h",
       {"AnigifIsBelowThePlayer"}},
  };
  for (const Case& c : cases) {
    // Compares whole lists, so a rule that fires unexpectedly fails the case just as a silent one
    // does. EXPECT lets the remaining cases run.
    EXPECT_EQ(BrokenRules(ProjectRules(), c.file, c.target), c.broken)
        << c.file << " including " << c.target;
  }
}

TEST(IncludeScan, ReadsBothFormsAndNothingElse) {
  const auto found = ParseIncludes(
      "#include \"player/a.h\"\n"
      "  #  include <gtk/gtk.h>  // trailing words\n"
      "// #include \"commented/out.h\"\n"
      "#include HEADER_MACRO\n"
      "#pragma once\n"
      "#include<gst/gst.h>");
  // ASSERT, because the indexing below needs three elements.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].line, 1);
  EXPECT_FALSE(found[0].angle);
  EXPECT_EQ(found[0].name, "player/a.h");
  EXPECT_EQ(found[1].line, 2);
  EXPECT_TRUE(found[1].angle);
  EXPECT_EQ(found[1].name, "gtk/gtk.h");
  EXPECT_EQ(found[2].line, 6);
  EXPECT_EQ(found[2].name, "gst/gst.h");
}

// A folder of made-up sources, removed with everything in it afterwards.
class IncludeScanTree : public ::testing::Test {
 protected:
  void Write(const std::string& file, const std::string& text) {
    // Opening a file for writing does not create its folders, so they have to come first.
    fs::create_directories((root_ / file).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // scan reads it.
    std::ofstream(root_ / file) << text;
  }
  testsupport::TempFolder folder_{"velmora-layering"};
  // Initialized from folder_, so it must stay declared after it.
  fs::path root_ = folder_.path();
};

TEST_F(IncludeScanTree, AQuotedNameBesideTheFileIsThatFileAndBuildFoldersAreLeftOut) {
  // The five lines cover the ways a name resolves. "frame.h" exists beside the file;
  // "../../player/up.h" climbs to player/up.h; "player/up.h" has no match under anigif/render/ and
  // stays as written, as does "absent.h"; <frame.h> is not looked up beside the file even though a
  // frame.h is there.
  Write("anigif/render/frame.cpp",
        "#include \"frame.h\"\n#include \"../../player/up.h\"\n#include \"player/up.h\"\n"
        "#include \"absent.h\"\n#include <frame.h>\n");
  // Empty, but it must exist for the lookup beside frame.cpp to succeed.
  Write("anigif/render/frame.h", "");
  Write("player/up.h", "");
  Write("anigif/build-o3/generated.cpp", "#include \"player/up.h\"\n");
  Write("anigif/notes.txt", "#include \"player/up.h\"\n");

  // "platform" was never created and adds nothing. player/up.h is not listed either, since its
  // folder is not asked for, yet it can still be a target.
  const auto files = ListSources(root_, {"anigif", "platform"});
  EXPECT_EQ(files, (std::vector<std::string>{"anigif/render/frame.cpp", "anigif/render/frame.h"}));
  const auto includes = ReadIncludes(root_, files);
  std::vector<std::string> targets;
  for (const Include& include : includes) targets.push_back(include.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"anigif/render/frame.h", "player/up.h",
                                               "player/up.h", "absent.h", "frame.h"}));
}

// The project's sources, read once for all the rules.
struct Sources {
  std::vector<std::string> files;
  std::vector<Include> includes;
};

// The static local makes the scan run once per process, however many rules are tested. An
// unreadable file makes ReadIncludes throw, which fails the test that asked.
const Sources& ProjectSources() {
  static const Sources sources = [] {
    Sources s;
    // These four folders are the ones the rules' in prefixes begin with; a rule over another top
    // folder needs it added here, or its test finds no governed file.
    s.files = ListSources(VELMORA_SOURCE_DIR, {"anigif", "platform", "player", "tools"});
    s.includes = ReadIncludes(VELMORA_SOURCE_DIR, s.files);
    return s;
  }();
  return sources;
}

class LayeringOfTheSources : public ::testing::TestWithParam<IncludeRule> {};

// Runs once per rule and gathers all offending includes into a single failure, so one run shows
// everything there is to fix for that rule.
TEST_P(LayeringOfTheSources, NoIncludeBreaksTheRule) {
  const IncludeRule& rule = GetParam();
  const Sources& sources = ProjectSources();

  // A rule over a folder that has moved away would pass without looking.
  int governed = 0;
  for (const std::string& file : sources.files) governed += Governs(rule, file) ? 1 : 0;
  ASSERT_GT(governed, 0) << "no file under " << rule.in << " in " << VELMORA_SOURCE_DIR;

  std::string offenders;
  for (const Include& include : sources.includes) {
    if (!Breaks(rule, include.file, include.target)) continue;
    const char open = include.include.angle ? '<' : '"';
    const char close = include.include.angle ? '>' : '"';
    offenders += "  " + include.file + ":" + std::to_string(include.include.line) + ": #include " +
                 open + include.include.name + close;
    // The rule matched the resolved path, so it is shown when it differs from the spelling, as in
    // #include "../../player/up.h" (player/up.h).
    if (include.target != include.include.name) offenders += " (" + include.target + ")";
    offenders += "\n";
  }
  if (!offenders.empty()) ADD_FAILURE() << rule.why << "; these includes break it:\n" << offenders;
}

// The generator puts the rule's name in place of an index, giving for example
// Project/LayeringOfTheSources.NoIncludeBreaksTheRule/AnigifIsToolkitFree, so a single rule can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Project, LayeringOfTheSources, ::testing::ValuesIn(ProjectRules()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace layering
