// One paint of the player's logo (578 x 448, frame 1 composed with its mask)
// in the GTK host: plain (erased to the back colour, shown opaque) against
// see-through (painted over black and over white, coverage derived); and one
// tick of the animation (a step to the next frame and its paint) in each, which
// is what playing costs: a repaint of an unchanged frame reuses every stretched
// row. The ratios are printed after the run.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "anigif/surface/ucAniGIF.h"
#include "platform/gtk/control_widget.h"
#include "platform/gtk/glib_loop.h"
#include "player/layoutgen/artwork.h"
#include "tests/support/xvfb_display.h"

namespace {

struct Scene {
  testsupport::XvfbDisplay display;
  std::unique_ptr<gtkhost::GLibLoop> loop;
  user::HWND container = nullptr;
  std::unique_ptr<gtkhost::ControlWidget> host;
  std::unique_ptr<anigif::ucAniGIF> control;
  GtkWidget* window = nullptr;
  bool ready = false;

  Scene() {
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (!gtk_init_check(nullptr, nullptr)) return;
    loop = std::make_unique<gtkhost::GLibLoop>();
    container = user::CreateWindowHandle(*loop);
    host = std::make_unique<gtkhost::ControlWidget>(container, 578, 448);
    control = std::make_unique<anigif::ucAniGIF>(*host, nullptr);
    const std::vector<uint8_t> gif = layoutgen::LogoGif();
    vb::ByteArray bytes = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
    if (!control->LoadAnimatedGIF_Array(bytes)) return;
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), host->widget());
    gtk_widget_show_all(window);
    // Until the deferred build has made the composed canvas and frame 1 is on the screen.
    const gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < end && (host->PaintCount() < 1 || control->CurrentFrame() < 1 ||
                                            g_get_monotonic_time() < end - 4 * G_USEC_PER_SEC)) {
      g_main_context_iteration(nullptr, FALSE);
    }
    ready = host->PaintCount() > 0;
  }
};

Scene& Shared() {
  static Scene scene;
  return scene;
}

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> s;
  return s;
}

void Paint(benchmark::State& state, bool seeThrough) {
  Scene& scene = Shared();
  if (!scene.ready) {
    state.SkipWithError("no GTK host on the virtual display");
    return;
  }
  scene.host->SetSeeThrough(seeThrough);
  scene.host->Refresh();
  for (auto _ : state) scene.host->Refresh();
  // Let GTK take the queued redraws, outside the timing.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["pixels"] = 578.0 * 448.0;
}

// Action 3 steps to the next frame and repaints, as a timer tick does.
constexpr int32_t kStep = 3;

void Tick(benchmark::State& state, bool seeThrough) {
  Scene& scene = Shared();
  if (!scene.ready) {
    state.SkipWithError("no GTK host on the virtual display");
    return;
  }
  scene.host->SetSeeThrough(seeThrough);
  for (auto _ : state) scene.control->Action(kStep);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  state.SetItemsProcessed(state.iterations());
}

void PlainPaint(benchmark::State& state) {
  Paint(state, false);
}
void SeeThroughPaint(benchmark::State& state) {
  Paint(state, true);
}
BENCHMARK(PlainPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(SeeThroughPaint)->Unit(benchmark::kMicrosecond);
void PlainTick(benchmark::State& state) {
  Tick(state, false);
}
void SeeThroughTick(benchmark::State& state) {
  Tick(state, true);
}
BENCHMARK(PlainTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(SeeThroughTick)->Unit(benchmark::kMicrosecond);

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      // One run, or the median of repetitions.
      if (!r.aggregate_name.empty() && r.aggregate_name != "median") continue;
      Seconds()[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& s = Seconds();
  if (s.count("PlainPaint") && s.count("SeeThroughPaint") && s.at("PlainPaint") > 0) {
    std::printf("see-through paint / plain paint: %.2f\n",
                s.at("SeeThroughPaint") / s.at("PlainPaint"));
  }
  if (s.count("PlainTick") && s.count("SeeThroughTick") && s.at("PlainTick") > 0) {
    std::printf("see-through tick / plain tick: %.2f\n",
                s.at("SeeThroughTick") / s.at("PlainTick"));
  }
  benchmark::Shutdown();
  return 0;
}
