// Velmora: the player window. The program takes no command-line arguments
// besides --help, --version and --no-resume; the one file it writes is the
// viewer's state (the last channel, favourites, audio languages). Its settings
// are the channel-list address and whether the last channel plays again.
#include <glib-unix.h>
#include <glib.h>
#include <gst/gst.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/gtk/glib_loop.h"
#include "player/app/help_text.h"
#include "player/app/runtime_folder.h"
#include "player/channels/channel_list_setting.h"
#include "player/layout/embedded_layout.h"
#include "player/test_status.h"
#include "player/window/form1.h"
#include "player/window/style.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(
        player::HelpText(player::ChannelListAddress(player::ProcessChannelListSources())).c_str(),
        stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("velmora %s\n", VELMORA_VERSION);
    return 0;
  }
  // Before anything asks GLib for the runtime folder; removed on every way out:
  // the owner below, the close area, exit() from a library.
  player::MakePrivateRuntimeFolder();
  player::PrivateRuntimeFolderOwner runtimeFolder;
  // Interrupted or asked to end (Ctrl+C, scripts/run stopping, a session
  // ending): the window closes as when its close request comes, releasing what
  // it holds. Installed first, so a signal during start-up is not lost.
  auto quit = +[](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_CONTINUE;
  };
  g_unix_signal_add(SIGINT, quit, nullptr);
  g_unix_signal_add(SIGTERM, quit, nullptr);
  g_unix_signal_add(SIGHUP, quit, nullptr);
  // Mesa would keep a shader cache under the user's cache folder; WebKit's
  // child processes inherit the setting.
  g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
  // No arguments are taken: GTK and GStreamer see none either.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "velmora: cannot open the display\n");
    return 1;
  }
  gst_init(nullptr, nullptr);
  player::InstallStyle();

  try {
    const player::FormSpec layout =
        player::ParseFormDescription(player::embedded::FormDescription());
    const player::ResourceFile resources =
        player::ResourceFile::Parse(player::embedded::Resources());
    gtkhost::GLibLoop loop;
    const player::ChannelListSources sources = player::ProcessChannelListSources();
    player::Form1 form(layout, resources, loop, player::ChannelListAddress(sources));
    bool resume = !(sources.configText &&
                    player::ConfigValue(*sources.configText, "resume") == std::string("no"));
    for (int i = 1; i < argc; ++i) resume = resume && std::strcmp(argv[i], "--no-resume") != 0;
    form.SetResume(resume);
    form.Ending = player::RemovePrivateRuntimeFolder;
    const player::TestStatus& status = player::TestStatus::Get();
    if (status.enabled()) {
      form.Trace = [&status](std::string_view event, std::string_view value) {
        status.Report(event, value);
      };
    }
    form.Show();
    gtk_main();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora: %s\n", e.what());
    return 1;
  }
  return 0;
}
