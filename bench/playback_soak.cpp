// The demo's endless live channel played for a long while by the real
// playback engine through the fault relay, pictures taken in real time: every
// few seconds or minutes the relay does one kind of harm for a while (in turn:
// refuses connections, cuts them and refuses, resets segments part way, stalls,
// answers 503, answers 404 for segments), then passes again. For each fault
// one line says whether the engine dropped the channel, whether the picture
// came back and how long after the relay passed again, and the memory and
// descriptors in use by then; the summary gives the faults, the recoveries,
// the worst and median time to picture, and the resident memory and open
// descriptors at the first picture and at the end.
//
// Time to picture: for a fault the engine dropped the channel over, from the
// relay passing again to the first picture after the last drop (0 when it
// came back before); for a fault it rode out, to the first picture shown
// after the relay passed. The exit status is 1 when a picture did not come
// back, 3 when the main loop hung (a minute without turning), which ends the
// run at once.
//
//   playback_soak [--minutes M] [--fault-every S] [--verbose]
//   (60 and 180 by default; --minutes 2 --fault-every 30 for a smoke run)
#include <dirent.h>
#include <gst/gst.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gtk/glib_loop.h"
#include "player/playback/engine/playback_engine.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_server.h"
#include "tests/support/fault_relay.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

struct Options {
  double minutes = 60;
  int faultEvery = 180;
  bool verbose = false;
};

std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--minutes" && hasValue) {
      options.minutes = std::atof(argv[++i]);
    } else if (arg == "--fault-every" && hasValue) {
      options.faultEvery = std::atoi(argv[++i]);
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else {
      return std::nullopt;
    }
  }
  if (options.minutes <= 0 || options.faultEvery <= 0) return std::nullopt;
  return options;
}

bool IsSegment(const std::string& path) {
  return path.ends_with(".ts");
}

// About a third of one of the recording's two-second segments.
constexpr std::size_t kResetBytes = 32 * 1024;
// How long the channel has to show its first picture, and a fault after the
// last to be recovered from once the run's time is up.
constexpr auto kPictureDeadline = 60s;

struct Fault {
  const char* name;
  int seconds;
  std::function<void(testsupport::FaultRelay&)> start;
};

const std::vector<Fault>& Faults() {
  static const std::vector<Fault> faults = {
      {"refuse", 10, [](testsupport::FaultRelay& r) { r.Refuse(); }},
      {"cut and refuse", 10,
       [](testsupport::FaultRelay& r) {
         r.CutOpenConnections();
         r.Refuse();
       }},
      {"reset mid-segment", 20,
       [](testsupport::FaultRelay& r) { r.ResetAfter(kResetBytes, IsSegment); }},
      {"stall", 20, [](testsupport::FaultRelay& r) { r.Stall(); }},
      {"503", 20, [](testsupport::FaultRelay& r) { r.AnswerStatus(503); }},
      {"404 on segments", 20,
       [](testsupport::FaultRelay& r) {
         r.StatusForPaths([](const std::string& path) { return IsSegment(path) ? 404 : 0; });
       }},
  };
  return faults;
}

// What happened from a fault's start to the next one's (or the end).
struct Window {
  int number = 0;
  const Fault* fault = nullptr;
  Clock::time_point start, passed;
  bool passedYet = false;
  std::vector<Clock::time_point> drops;     // the picture lost: the channel dropped
  std::vector<Clock::time_point> pictures;  // a run's first picture
  std::optional<Clock::time_point> firstFrameAfterPass;
  Clock::duration longestStill{};  // the longest time with no new frame
  int attempts = 0;                // the highest attempt the engine reported
  bool gaveUp = false;             // the engine told ERROR: no attempt follows

  // When the picture was back, if it came back.
  std::optional<Clock::time_point> Back() const {
    if (drops.empty()) return firstFrameAfterPass;
    for (const Clock::time_point at : pictures) {
      if (at > drops.back()) return at;
    }
    return std::nullopt;
  }
};

// Frames rendered by the sink, counted on its streaming thread.
class FrameCounter {
 public:
  explicit FrameCounter(GstElement* sink) : sink_(GST_ELEMENT(gst_object_ref_sink(sink))) {
    g_object_set(sink_, "signal-handoffs", TRUE, nullptr);
    handler_ = g_signal_connect(sink_, "handoff", G_CALLBACK(&FrameCounter::OnFrame), &count_);
  }
  ~FrameCounter() {
    g_signal_handler_disconnect(sink_, handler_);
    gst_object_unref(sink_);
  }
  FrameCounter(const FrameCounter&) = delete;
  FrameCounter& operator=(const FrameCounter&) = delete;

  GstElement* sink() const { return sink_; }
  uint64_t Count() const { return count_.load(std::memory_order_relaxed); }

 private:
  static void OnFrame(GstElement*, GstBuffer*, GstPad*, gpointer count) {
    static_cast<std::atomic<uint64_t>*>(count)->fetch_add(1, std::memory_order_relaxed);
  }

  GstElement* sink_;
  gulong handler_ = 0;
  std::atomic<uint64_t> count_{0};
};

// Puts what the engine says into the open window.
class SoakObserver final : public player::PlaybackObserver {
 public:
  SoakObserver(Clock::time_point began, bool verbose) : began_(began), verbose_(verbose) {}

  Window* window = nullptr;
  int pictures = 0;
  bool lost = false;  // the picture went since it last showed

  void OnState(player::PlaybackState state) override {
    Log(std::string("state ") + player::StateName(state));
    if (state == player::PlaybackState::kReconnecting || state == player::PlaybackState::kError) {
      Lost();
    }
    if (state == player::PlaybackState::kError && window != nullptr) window->gaveUp = true;
  }
  void OnProblem(const player::PlaybackProblem& problem) override {
    Log(problem.text);
    // RECONNECTING is told once until the channel plays again, but every
    // wait for an attempt is reported: a run that showed a picture and failed
    // before it played drops the channel again.
    using Kind = player::PlaybackProblem::Kind;
    if ((problem.kind == Kind::kReconnecting && problem.retrySeconds > 0) ||
        problem.kind == Kind::kCheckingConnection) {
      Lost();
    }
    if (window != nullptr && problem.kind == Kind::kReconnecting) {
      window->attempts = std::max(window->attempts, problem.attempt);
    }
  }
  void OnPictureShown() override {
    ++pictures;
    lost = false;
    Log("picture");
    if (window != nullptr) window->pictures.push_back(Clock::now());
  }
  void OnRunning(bool) override {}
  void OnAtRest() override {}
  void OnBuffering(int) override {}
  void OnLive() override {}
  void OnTimes(double, double) override {}
  void OnTracks(const player::TrackList&) override {}

 private:
  void Lost() {
    if (!lost && window != nullptr) window->drops.push_back(Clock::now());
    lost = true;
  }
  void Log(const std::string& what) const {
    if (verbose_)
      std::printf("  %8.2f s  %s\n", SecondsBetween(began_, Clock::now()), what.c_str());
  }

  Clock::time_point began_;
  bool verbose_;
};

// Looks at the frame count while the loop is served.
struct FrameWatch {
  const FrameCounter* frames;
  Window** window;
  uint64_t seen = 0;
  Clock::time_point lastFrame = Clock::now();

  void Sample() {
    const uint64_t now = frames->Count();
    if (now == seen) return;
    seen = now;
    const Clock::time_point at = Clock::now();
    if (Window* w = *window) {
      w->longestStill = std::max(w->longestStill, at - std::max(lastFrame, w->start));
      if (w->passedYet && !w->firstFrameAfterPass) w->firstFrameAfterPass = at;
    }
    lastFrame = at;
  }
  static gboolean OnTick(gpointer self) {
    auto* watch = static_cast<FrameWatch*>(self);
    watch->Sample();
    watch->beat.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    return G_SOURCE_CONTINUE;
  }

  std::atomic<Clock::rep> beat{Clock::now().time_since_epoch().count()};  // the loop turned
};

// Kills the programs this one started (each leads a process group of its
// own, as ChildProcess makes them), for a run that cannot end in order.
void KillChildren() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return;
  while (const dirent* entry = ::readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t after = text.rfind(')');
    if (after == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + after + 1, " %c %d", &state, &parent) == 2 &&
        parent == ::getpid()) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    }
  }
  ::closedir(proc);
}

// The main loop turns every few milliseconds. When it has not for a minute,
// something it called hangs (a pipeline that never reaches its state): the
// run cannot go on, so this says so and ends it.
class HangWatch {
 public:
  // folder: the run's files, removed on the way out.
  HangWatch(const FrameWatch& frames, const std::atomic<int>& fault, std::string folder)
      : folder_(std::move(folder)), thread_([this, &frames, &fault] { Watch(frames, fault); }) {}
  ~HangWatch() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

 private:
  static constexpr auto kLimit = 60s;

  void Watch(const FrameWatch& frames, const std::atomic<int>& fault) {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, 1s, [&] { return stop_; })) {
      const Clock::time_point beat(Clock::duration(frames.beat.load(std::memory_order_relaxed)));
      if (Clock::now() - beat < kLimit) continue;
      std::printf("playback_soak: HUNG: the main loop has not turned for %lld s (fault %d)\n",
                  static_cast<long long>(kLimit.count()), fault.load());
      std::fflush(stdout);
      KillChildren();
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
      std::_Exit(3);
    }
  }

  const std::string folder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// Serves the default main context until the time comes or done() holds.
void Serve(Clock::time_point until, const std::function<bool()>& done = {}) {
  while (Clock::now() < until && !(done && done())) g_main_context_iteration(nullptr, TRUE);
}

struct Usage {
  long residentKb = -1;
  int descriptors = 0;
};

Usage Measure() {
  Usage usage;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) usage.residentKb = std::atol(line.c_str() + 6);
  }
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    ++usage.descriptors;
  }
  return usage;
}

std::string MinutesAndSeconds(double seconds) {
  char text[32];
  const int whole = static_cast<int>(seconds);
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  return text;
}

struct Result {
  bool dropped = false;
  std::optional<double> toPicture;
};

Result Report(const Window& w, Clock::time_point began, Clock::time_point closed) {
  Result result;
  result.dropped = !w.drops.empty();
  std::string line;
  char text[256];
  std::snprintf(text, sizeof text, "fault %3d at %7s  %-17s %2d s  ", w.number,
                MinutesAndSeconds(SecondsBetween(began, w.start)).c_str(), w.fault->name,
                w.fault->seconds);
  line = text;
  if (result.dropped) {
    std::snprintf(text, sizeof text, "dropped %4.1f s in (%zu %s, attempts up to %d%s), ",
                  SecondsBetween(w.start, w.drops.front()), w.drops.size(),
                  w.drops.size() == 1 ? "drop" : "drops", w.attempts, w.gaveUp ? ", gave up" : "");
  } else {
    std::snprintf(text, sizeof text, "rode it out, ");
  }
  line += text;
  if (const auto back = w.Back()) {
    result.toPicture = std::max(0.0, SecondsBetween(w.passed, *back));
    std::snprintf(text, sizeof text, "picture back %5.2f s after passing", *result.toPicture);
  } else {
    std::snprintf(text, sizeof text, "NO PICTURE within %.0f s of passing",
                  SecondsBetween(w.passed, closed));
  }
  line += text;
  const Usage usage = Measure();
  std::snprintf(text, sizeof text, "; still up to %.1f s; %.1f MiB, %d fds",
                std::chrono::duration<double>(w.longestStill).count(),
                static_cast<double>(usage.residentKb) / 1024, usage.descriptors);
  line += text;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return result;
}

// The demo's live channel, made here (the demo folder's clips are not committed).
struct WebFolder {
  testsupport::TempFolder folder{"velmora-soak"};
  bool made = false;
  WebFolder() {
    const auto run =
        testsupport::RunCommand({"bash", std::string(VELMORA_SOURCE_DIR) + "/scripts/setup-clips",
                                 folder.Path("clips"), "20"},
                                testsupport::EnvironmentWith({}), 300000);
    made = run.exitCode == 0;
  }
};

int Soak(const Options& options) {
  WebFolder web;
  if (!web.made) {
    std::fprintf(stderr, "playback_soak: the demo clips could not be made\n");
    return 1;
  }
  testsupport::DemoServer server(web.folder.path());
  testsupport::FaultRelay relay(server.Port());
  const std::string url = relay.Url("/clips/live/live.m3u8");

  const Clock::time_point launched = Clock::now();
  SoakObserver seen(launched, options.verbose);
  Window*& window = seen.window;
  FrameCounter frames(gst_element_factory_make("fakesink", nullptr));
  g_object_set(frames.sink(), "sync", TRUE, nullptr);  // in real time, as a screen takes them
  FrameWatch watch{&frames, &window};
  const struct Tick {
    guint id;
    ~Tick() { g_source_remove(id); }
  } tick{g_timeout_add(10, &FrameWatch::OnTick, &watch)};
  std::atomic<int> faultUnderWay{0};  // the fault last started, for the hang watch
  const HangWatch hangs(watch, faultUnderWay, web.folder.path());

  int status = 0;
  {
    gtkhost::GLibLoop loop;
    player::PlaybackEngine engine(seen, "soak", loop);
    if (!engine.Available()) {
      std::fprintf(stderr, "playback_soak: GStreamer has no playbin\n");
      return 1;
    }
    engine.SetVideoSink(frames.sink());
    const auto OpenChannel = [&] {
      const int before = seen.pictures;
      engine.Open(url, "Soak channel");
      Serve(Clock::now() + kPictureDeadline, [&] { return seen.pictures > before; });
      return seen.pictures > before;
    };
    if (!OpenChannel()) {
      std::fprintf(stderr, "playback_soak: %s showed no picture within %lld s\n", url.c_str(),
                   static_cast<long long>(kPictureDeadline.count()));
      return 1;
    }

    const Clock::time_point began = Clock::now();
    const Usage atStart = Measure();
    const Clock::time_point end = began + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(options.minutes * 60));
    std::printf("playback_soak: %s (the demo server on port %d) for %.1f min, a fault every %d s\n",
                url.c_str(), server.Port(), options.minutes, options.faultEvery);
    std::fflush(stdout);

    std::vector<Result> results;
    std::optional<Window> current;
    const auto Close = [&](Clock::time_point closed) {
      window = nullptr;
      watch.Sample();
      current->longestStill =
          std::max(current->longestStill, closed - std::max(watch.lastFrame, current->start));
      results.push_back(Report(*current, began, closed));
      if (current->gaveUp && !current->Back()) {
        std::printf("  the engine gave up: opening the channel again\n");
        if (!OpenChannel()) std::printf("  and it showed no picture\n");
      }
      current.reset();
    };
    for (int k = 0;; ++k) {
      const Fault& fault = Faults()[static_cast<std::size_t>(k) % Faults().size()];
      const Clock::time_point at = began + std::chrono::seconds(options.faultEvery) * (k + 1);
      if (at + std::chrono::seconds(fault.seconds) > end) break;
      Serve(at);
      if (current) Close(Clock::now());
      current.emplace();
      current->number = k + 1;
      faultUnderWay = k + 1;
      current->fault = &fault;
      current->start = Clock::now();
      if (seen.lost) current->drops.push_back(current->start);  // still down from before
      window = &*current;
      fault.start(relay);
      Serve(current->start + std::chrono::seconds(fault.seconds));
      relay.Pass();
      current->passed = Clock::now();
      current->passedYet = true;
    }
    Serve(end);
    if (current) {
      Serve(Clock::now() + kPictureDeadline, [&] { return current->Back().has_value(); });
      Close(Clock::now());
    }
    const Usage atEnd = Measure();

    std::vector<double> times;
    for (const Result& r : results) {
      if (r.toPicture) times.push_back(*r.toPicture);
    }
    std::sort(times.begin(), times.end());
    const auto dropped =
        std::count_if(results.begin(), results.end(), [](const Result& r) { return r.dropped; });
    std::printf("faults %zu, recovered %zu (%ld dropped the channel, %ld rode it out)\n",
                results.size(), times.size(), static_cast<long>(dropped),
                static_cast<long>(results.size()) - static_cast<long>(dropped));
    if (!times.empty()) {
      const std::size_t n = times.size();
      const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
      std::printf("time to picture after passing: median %.2f s, worst %.2f s\n", median,
                  times.back());
    }
    std::printf("resident memory (VmRSS) %.1f MiB at the first picture, %.1f MiB at the end\n",
                static_cast<double>(atStart.residentKb) / 1024,
                static_cast<double>(atEnd.residentKb) / 1024);
    std::printf("open descriptors %d at the first picture, %d at the end\n", atStart.descriptors,
                atEnd.descriptors);
    std::printf("relayed %zu requests over %d connections\n", relay.Requests().size(),
                relay.Connections());
    if (times.size() != results.size()) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--minutes M] [--fault-every S] [--verbose]\n", argv[0]);
    return 2;
  }
  // Pictures only: the sound goes nowhere.
  setenv("VELMORA_AUDIO_SINK", "fakesink", 1);
  gst_init(nullptr, nullptr);
  try {
    return Soak(*options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "playback_soak: %s\n", e.what());
    return 1;
  }
}
