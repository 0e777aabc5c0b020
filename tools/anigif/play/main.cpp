// anigif-play, what `anigif play [--zoom N] FILE` runs: a window that plays FILE
// through the GTK host on the real GLib loop, as the player window does, at a
// whole zoom drawn by the control's own uniform stretch. The title shows the
// frame number and count. Space pauses and resumes, Right steps one frame (and
// pauses), Escape or closing the window quits. One JSON line per event goes to
// stdout, as with `anigif render`. A program of its own so that the other
// commands never load the toolkit.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/gtk/container_window.h"
#include "platform/gtk/control_widget.h"
#include "platform/gtk/glib_loop.h"
#include "platform/gtk/twips.h"
#include "platform/net/soup_download_service.h"
#include "tools/anigif/play/play_args.h"
#include "tools/anigif/play/play_title.h"
#include "tools/anigif/play/play_zoom.h"
#include "tools/anigif/remote_address.h"

namespace anigif_play {

namespace {

constexpr int kDefaultSide = 240;  // a remote animation's window until its size is known
constexpr int32_t kPlay = 1, kPause = 2, kStep = 3;
constexpr int32_t kUniformFit = 1;  // the control's stretch mode that keeps the aspect ratio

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

// The window's side for n image pixels at a zoom, within the surface's bound.
int Side(int n, int zoom) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{n} * zoom, 1, kMaxSide));
}

class PlayEvents final : public anigif::ucAniGIFEvents {
 public:
  explicit PlayEvents(user::MessageLoop& loop) : loop_(loop) {}
  bool remoteFailed = false;
  std::function<void(float, float)> remoteLoaded;
  std::function<void(int32_t)> frameChanged;

  void FrameChanged(int32_t FrameIndex, bool& viaTimer) override {
    std::printf("{\"event\":\"FrameChanged\",\"frameIndex\":%d,\"viaTimer\":%s,\"time\":%u}\n",
                FrameIndex, viaTimer ? "true" : "false", loop_.TickCount());
    std::fflush(stdout);
    if (frameChanged) frameChanged(FrameIndex);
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

int RunPlay(const std::vector<std::string>& argv) {
  const PlayArgs args = ParsePlayArgs(argv);
  if (args.kind == PlayArgs::Kind::Help) {
    std::fputs(kPlayUsage, stdout);
    return 0;
  }
  if (args.kind == PlayArgs::Kind::Bad) {
    std::fprintf(stderr, "anigif play: %s\n%s", args.error.c_str(), kPlayUsage);
    return 2;
  }
  const std::string& file = args.file;
  const bool remote = anigif_tool::IsRemoteAddress(file);
  int width = kDefaultSide, height = kDefaultSide, zoom = 1;
  if (!remote) {
    if (!ScreenSize(file, width, height)) {
      std::fprintf(stderr, "anigif play: %s is no GIF file that can be read\n", file.c_str());
      return 1;
    }
    zoom = PlayZoom(width, height, args.zoom);
    width = Side(width, zoom);
    height = Side(height, zoom);
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "anigif play: cannot open the display\n");
    return 1;
  }

  gtkhost::GLibLoop loop;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), PlayTitle(file, 0, 0).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_main_quit), nullptr);
  int status = 0;
  {
    gtkhost::ContainerWindow container(GTK_WINDOW(window), loop);
    net::SoupDownloadService downloads;
    gtkhost::ControlWidget host(container.hWnd(), width, height);
    // Nothing lies behind the control in its own window: the plain host, which
    // erases to the back colour, shows the same for less work.
    host.SetSeeThrough(false);
    host.SetDownloadService(&downloads);
    PlayEvents events(loop);
    anigif::ucAniGIF control(host, &events);
    control.Stretch(kUniformFit);
    const auto showFrame = [&](int32_t frame) {
      gtk_window_set_title(GTK_WINDOW(window),
                           PlayTitle(file, frame, control.FrameCount()).c_str());
    };
    events.frameChanged = showFrame;
    events.remoteLoaded = [&](float w, float h) {
      const int pw = gtkhost::TwipsToPixels(w), ph = gtkhost::TwipsToPixels(h);
      const int z = PlayZoom(pw, ph, args.zoom);
      gtk_window_resize(GTK_WINDOW(window), Side(pw, z), Side(ph, z));
      showFrame(control.CurrentFrame());
    };
    gtk_container_add(GTK_CONTAINER(window), host.widget());
    Player player{&control};
    g_signal_connect(window, "key-press-event", G_CALLBACK(&OnKey), &player);

    if (remote) {
      control.LoadAnimatedGIF_Remote(file);
    } else if (!control.LoadAnimatedGIF_File(file)) {
      std::fprintf(stderr, "anigif play: %s could not be loaded\n", file.c_str());
      status = 1;
    } else {
      showFrame(control.CurrentFrame());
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
}  // namespace anigif_play

int main(int argc, char** argv) {
  return anigif_play::RunPlay(std::vector<std::string>(argv + 1, argv + argc));
}

#include "platform/gtk/toolkit_leak_suppressions.h"
