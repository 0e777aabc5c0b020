// `anigif play FILE`: a window that plays FILE through the GTK host on the real
// GLib loop, as the player window does. Space pauses and resumes, Right steps
// one frame (and pauses), Escape or closing the window quits. One JSON line per
// event goes to stdout, as with `anigif render`. Built only with the GTK host.
#ifdef VELMORA_HAVE_GTK

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "command.h"
#include "headless_session.h"
#include "platform/gtk/container_window.h"
#include "platform/gtk/control_widget.h"
#include "platform/gtk/glib_loop.h"
#include "platform/gtk/twips.h"
#include "platform/net/soup_download_service.h"

namespace anigif_tool {

namespace {

constexpr const char* kUsage =
    "usage: anigif play FILE-or-URL   (Space pauses, Right steps, Escape quits)\n";
constexpr int kDefaultSide = 240;
constexpr int kMaxSide = 4096;
constexpr int32_t kPlay = 1, kPause = 2, kStep = 3;

// The logical screen size from a GIF header, when the file has one.
bool ScreenSize(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[10];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  if (std::string(reinterpret_cast<char*>(header), 3) != "GIF") return false;
  width = header[6] | header[7] << 8;
  height = header[8] | header[9] << 8;
  return width > 0 && height > 0;
}

class PlayEvents final : public anigif::ucAniGIFEvents {
 public:
  explicit PlayEvents(user::MessageLoop& loop) : loop_(loop) {}
  bool remoteFailed = false;
  std::function<void(float, float)> remoteLoaded;

  void FrameChanged(int32_t FrameIndex, bool& viaTimer) override {
    std::printf("{\"event\":\"FrameChanged\",\"frameIndex\":%d,\"viaTimer\":%s,\"time\":%u}\n",
                FrameIndex, viaTimer ? "true" : "false", loop_.TickCount());
    std::fflush(stdout);
  }
  void LoopsEnded() override {
    std::printf("{\"event\":\"LoopsEnded\",\"time\":%u}\n", loop_.TickCount());
    std::fflush(stdout);
  }
  void RemoteLoadComplete(float w, float h, bool&) override {
    if (remoteLoaded) remoteLoaded(w, h);
  }
  void RemoteLoadFailure() override {
    remoteFailed = true;
    std::fprintf(stderr, "anigif play: the download failed\n");
    gtk_main_quit();
  }

 private:
  user::MessageLoop& loop_;
};

struct Player {
  anigif::ucAniGIF* control;
};

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  anigif::ucAniGIF& control = *static_cast<Player*>(data)->control;
  switch (event->keyval) {
    case GDK_KEY_space:
      control.Action(control.Action() == kPlay ? kPause : kPlay);
      return TRUE;
    case GDK_KEY_Right:
      control.Action(kStep);
      return TRUE;
    case GDK_KEY_Escape:
      gtk_main_quit();
      return TRUE;
    default:
      return FALSE;
  }
}

int RunPlay(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0] == "--help") {
    std::fputs(kUsage, args.size() == 1 ? stdout : stderr);
    return args.size() == 1 ? 0 : 2;
  }
  const std::string& file = args[0];
  const bool remote = IsRemoteAddress(file);
  int width = kDefaultSide, height = kDefaultSide;
  if (!remote && !ScreenSize(file, width, height)) {
    std::fprintf(stderr, "anigif play: %s is no GIF file that can be read\n", file.c_str());
    return 1;
  }
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "anigif play: cannot open the display\n");
    return 1;
  }

  gtkhost::GLibLoop loop;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const std::string title = "anigif play: " + file;
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_main_quit), nullptr);
  int status = 0;
  {
    gtkhost::ContainerWindow container(GTK_WINDOW(window), loop);
    net::SoupDownloadService downloads;
    gtkhost::ControlWidget host(container.hWnd(), width, height);
    host.SetDownloadService(&downloads);
    PlayEvents events(loop);
    anigif::ucAniGIF control(host, &events);
    events.remoteLoaded = [&](float w, float h) {
      gtk_window_resize(GTK_WINDOW(window), std::clamp(gtkhost::TwipsToPixels(w), 1, kMaxSide),
                        std::clamp(gtkhost::TwipsToPixels(h), 1, kMaxSide));
    };
    gtk_container_add(GTK_CONTAINER(window), host.widget());
    Player player{&control};
    g_signal_connect(window, "key-press-event", G_CALLBACK(&OnKey), &player);

    if (remote) {
      control.LoadAnimatedGIF_Remote(file);
    } else if (!control.LoadAnimatedGIF_File(file)) {
      std::fprintf(stderr, "anigif play: %s could not be loaded\n", file.c_str());
      status = 1;
    }
    if (status == 0 && !events.remoteFailed) {
      gtk_widget_show_all(window);
      gtk_main();
    }
    if (events.remoteFailed) status = 1;
    gtk_container_remove(GTK_CONTAINER(window), host.widget());
  }
  gtk_widget_destroy(window);
  return status;
}

}  // namespace

const CommandRegistration kPlayCommand{
    {"play", 40, "play FILE-or-URL",
     "play it in a window (Space pauses, Right steps, Escape quits)", RunPlay}};

}  // namespace anigif_tool

#include "platform/gtk/toolkit_leak_suppressions.h"

#endif  // VELMORA_HAVE_GTK
