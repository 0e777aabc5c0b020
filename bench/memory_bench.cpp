// Memory and CPU of loading and playing the large animation (200 frames of
// 480 x 360, tests/support's LargeAnimationGif) with the control against
// gdk-pixbuf's animation loader, and against a design that would cache every
// composited frame as 32-bit pixels.
//
// Each side runs in a child process of its own, so that its peak resident
// memory (VmHWM) is its own: the rise of VmHWM above the child's resident size
// just before the load is reported, after a warm-up load of a 4-frame cut of
// the same animation (libraries, code pages and allocator arenas are in place),
// with the GIF written to a file that both sides load.
//   control:    LoadAnimatedGIF_File at run time (every frame built during the
//               load), then 10 passes on the virtual clock, every tick painting
//               the new frame onto the 480 x 360 headless surface;
//   gdk-pixbuf: gdk_pixbuf_animation_new_from_file, then 10 passes of its
//               iterator advanced by each frame's delay, every composited
//               frame fetched (and one byte per row read).
// CPU time (user + system, getrusage) covers the 10 passes only.
//
// gdk-pixbuf is opened at run time (dlopen), so the benchmark needs no build
// setting for it; without the library the comparison is skipped.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/gdi/gdi.h"
#include "platform/headless/headless_host.h"
#include "platform/user/virtual_clock_loop.h"
#include "tests/support/gif_builder.h"

namespace {

constexpr int kPasses = 10;
constexpr int kFrames = testsupport::LargeLayout::kFrames;
constexpr int kWidth = testsupport::LargeLayout::kWidth;
constexpr int kHeight = testsupport::LargeLayout::kHeight;
// Every composited frame kept as 32-bit pixels.
constexpr double kCacheAllBytes = double{kWidth} * kHeight * 4 * kFrames;

struct Measure {
  bool ok = false;
  int64_t peakRiseKb = 0;
  double playCpuSeconds = 0;
  int64_t framesShown = 0;
  // Where the control's memory goes, for the report.
  int64_t residentAfterKb = 0;  // VmRSS after the passes, above the start
  int64_t stripKb = 0, canvasKb = 0, bufferKb = 0;
};

int64_t DibKb(gdi::HBITMAP bitmap) {
  gdi::DibView v;
  if (bitmap == nullptr || !gdi::GetDibView(bitmap, &v)) return 0;
  return static_cast<int64_t>(v.stride * static_cast<size_t>(v.height) / 1024);
}

int64_t StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string k = key;
  while (std::getline(in, line)) {
    if (line.rfind(k, 0) == 0) return std::stoll(line.substr(k.size()));
  }
  return -1;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs fn in a child and returns what it wrote into the pipe.
template <typename Fn>
Measure InChild(Fn fn) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const Measure m = fn();
    const ssize_t n = write(fds[1], &m, sizeof m);
    _exit(n == static_cast<ssize_t>(sizeof m) ? 0 : 1);
  }
  close(fds[1]);
  Measure m;
  if (pid < 0 || read(fds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) m = {};
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) m.ok = false;
  return m;
}

Measure RunControl(const std::string& path, const std::string& warmUpPath) {
  Measure m;
  {
    // Pages in the code and the allocator's first arenas.
    user::VirtualClockLoop loop;
    headless::HeadlessHost host(loop, 32, 32);
    anigif::ucAniGIF control(host, nullptr);
    control.DelayAnimation(0);
    if (!control.LoadAnimatedGIF_File(warmUpPath)) return m;
    loop.Advance(1000);
  }
  const int64_t before = StatusKb("VmRSS:");
  user::VirtualClockLoop loop;
  headless::HeadlessHost host(loop, kWidth, kHeight);
  anigif::ucAniGIF control(host, nullptr);
  control.Stretch(0);
  control.DelayAnimation(0);
  if (!control.LoadAnimatedGIF_File(path) || control.FrameCount() != kFrames) return m;
  const int paintsBefore = host.PaintCount();
  const double cpu0 = CpuSeconds();
  for (int k = 0; k < kPasses * kFrames; ++k) {
    if (!loop.RunNextTimer()) return m;
  }
  m.playCpuSeconds = CpuSeconds() - cpu0;
  m.framesShown = host.PaintCount() - paintsBefore;
  m.peakRiseKb = StatusKb("VmHWM:") - before;
  m.residentAfterKb = StatusKb("VmRSS:") - before;
  m.stripKb = DibKb(control.Strip().Bitmap);
  m.canvasKb = DibKb(control.CanvasData().Bitmap) + DibKb(control.CanvasData().MaskBitmap);
  m.bufferKb = static_cast<int64_t>(control.Buffer().size() / 1024);
  m.ok = m.framesShown >= kPasses * kFrames;
  return m;
}

// The few gdk-pixbuf and GObject entry points used, found at run time.
struct GdkPixbufApi {
  struct TimeVal {
    long tv_sec;
    long tv_usec;
  };
  void* (*animationNewFromFile)(const char*, void**) = nullptr;
  void* (*animationGetIter)(void*, const TimeVal*) = nullptr;
  int (*iterGetDelayTime)(void*) = nullptr;
  int (*iterAdvance)(void*, const TimeVal*) = nullptr;
  void* (*iterGetPixbuf)(void*) = nullptr;
  uint8_t* (*pixbufGetPixels)(void*) = nullptr;
  int (*pixbufGetRowstride)(void*) = nullptr;
  int (*pixbufGetHeight)(void*) = nullptr;
  void (*objectUnref)(void*) = nullptr;

  bool Open() {
    void* lib = dlopen("libgdk_pixbuf-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (lib == nullptr) return false;
    auto get = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    return get(animationNewFromFile, "gdk_pixbuf_animation_new_from_file") &&
           get(animationGetIter, "gdk_pixbuf_animation_get_iter") &&
           get(iterGetDelayTime, "gdk_pixbuf_animation_iter_get_delay_time") &&
           get(iterAdvance, "gdk_pixbuf_animation_iter_advance") &&
           get(iterGetPixbuf, "gdk_pixbuf_animation_iter_get_pixbuf") &&
           get(pixbufGetPixels, "gdk_pixbuf_get_pixels") &&
           get(pixbufGetRowstride, "gdk_pixbuf_get_rowstride") &&
           get(pixbufGetHeight, "gdk_pixbuf_get_height") && get(objectUnref, "g_object_unref");
  }
};

Measure RunGdkPixbuf(const std::string& path, const std::string& warmUpPath) {
  Measure m;
  GdkPixbufApi api;
  if (!api.Open()) return m;
  void* error = nullptr;
  if (void* warm = api.animationNewFromFile(warmUpPath.c_str(), &error)) {
    GdkPixbufApi::TimeVal t{1000, 0};
    void* it = api.animationGetIter(warm, &t);
    for (int k = 0; k < 8; ++k) {
      t.tv_sec += 1;
      api.iterAdvance(it, &t);
      benchmark::DoNotOptimize(api.pixbufGetPixels(api.iterGetPixbuf(it)));
    }
    api.objectUnref(it);
    api.objectUnref(warm);
  } else {
    return m;
  }
  const int64_t before = StatusKb("VmRSS:");
  void* anim = api.animationNewFromFile(path.c_str(), &error);
  if (anim == nullptr) return m;
  GdkPixbufApi::TimeVal now{1000, 0};
  void* iter = api.animationGetIter(anim, &now);
  uint64_t checksum = 0;
  auto fetch = [&] {
    void* pixbuf = api.iterGetPixbuf(iter);
    const uint8_t* px = api.pixbufGetPixels(pixbuf);
    const int stride = api.pixbufGetRowstride(pixbuf);
    for (int y = 0, h = api.pixbufGetHeight(pixbuf); y < h; ++y) checksum += px[size_t(y) * stride];
  };
  fetch();  // frame 1 composited during the load, as the control builds it
  const double cpu0 = CpuSeconds();
  for (int k = 0; k < kPasses * kFrames; ++k) {
    const int delay = api.iterGetDelayTime(iter);
    if (delay < 0) return m;  // a still image or the end of the loops
    const int64_t us = int64_t{now.tv_usec} + int64_t{delay} * 1000;
    now.tv_sec += static_cast<long>(us / 1000000);
    now.tv_usec = static_cast<long>(us % 1000000);
    api.iterAdvance(iter, &now);
    fetch();
    ++m.framesShown;
  }
  m.playCpuSeconds = CpuSeconds() - cpu0;
  m.peakRiseKb = StatusKb("VmHWM:") - before;
  benchmark::DoNotOptimize(checksum);
  api.objectUnref(iter);
  api.objectUnref(anim);
  m.ok = true;
  return m;
}

std::string WriteGif(const std::vector<uint8_t>& gif, const char* name) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("velmora-memory-bench-" + std::to_string(getpid()) + "-" + name))
                               .string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  return path;
}

void BM_LargeAnimationAgainstGdkPixbuf(benchmark::State& state) {
  const std::string path = WriteGif(testsupport::LargeAnimationGif(), "large.gif");
  // Both sides load a small animation first, so that code and allocator set-up
  // are not counted as memory of the large one.
  const std::string warmUp = WriteGif(testsupport::LargeAnimationGif(4), "warm-up.gif");
  Measure ours, gdk;
  for (auto _ : state) {
    ours = InChild([&] { return RunControl(path, warmUp); });
    gdk = InChild([&] { return RunGdkPixbuf(path, warmUp); });
    state.SetIterationTime(ours.playCpuSeconds);
  }
  std::filesystem::remove(path);
  std::filesystem::remove(warmUp);
  if (!ours.ok) {
    state.SkipWithError("the control did not load and play the animation");
    return;
  }
  const double oursMiB = static_cast<double>(ours.peakRiseKb) / 1024.0;
  state.counters["ours_peak_MiB"] = oursMiB;
  state.counters["ours_cpu_s"] = ours.playCpuSeconds;
  state.counters["ours_resident_MiB"] = static_cast<double>(ours.residentAfterKb) / 1024.0;
  state.counters["strip_MiB"] = static_cast<double>(ours.stripKb) / 1024.0;
  state.counters["canvas_MiB"] = static_cast<double>(ours.canvasKb) / 1024.0;
  state.counters["gif_buffer_MiB"] = static_cast<double>(ours.bufferKb) / 1024.0;
  state.counters["vs_cache_all"] = static_cast<double>(ours.peakRiseKb) * 1024.0 / kCacheAllBytes;
  if (!gdk.ok) {
    state.SetLabel("gdk-pixbuf not available: no comparison");
    return;
  }
  state.counters["gdk_peak_MiB"] = static_cast<double>(gdk.peakRiseKb) / 1024.0;
  state.counters["gdk_cpu_s"] = gdk.playCpuSeconds;
  state.counters["mem_ratio"] =
      static_cast<double>(ours.peakRiseKb) / static_cast<double>(gdk.peakRiseKb);
  state.counters["cpu_ratio"] = ours.playCpuSeconds / gdk.playCpuSeconds;
  char label[160];
  std::snprintf(label, sizeof label,
                "memory %.2f x gdk-pixbuf (goal <= 1.5), CPU %.2f x (goal <= 0.5), "
                "%.3f x cache-all (goal <= 0.10)",
                state.counters["mem_ratio"].value, state.counters["cpu_ratio"].value,
                state.counters["vs_cache_all"].value);
  state.SetLabel(label);
}
BENCHMARK(BM_LargeAnimationAgainstGdkPixbuf)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
