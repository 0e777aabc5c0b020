// The player window on a virtual X server of its own (Xvfb), started as a user
// would start it, with the demo channel list on 127.0.0.1:
//   StartToFirstLogoFrame  - from starting the program to the first frame of
//                            the logo put on the screen (goal: at most 1 s)
//   IdleCpuWhileLogoAnimates - CPU time the program uses per second of real
//                            time while the logo animates and nothing else
//                            happens (goal: at most 2% of one core); WebKit's
//                            helper processes are counted apart.
//   CpuWhileAChannelPlays  - the same while a local clip (320 x 240 VP8 at 25
//                            frames a second, served on 127.0.0.1) plays behind
//                            the logo (no goal; reported).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/demo_server.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_home.h"
#include "tests/support/xvfb_display.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kPlayer = std::string(VELMORA_BINARY_DIR) + "/player/velmora";

// The demo channel list with clips of its own, made here, removed at the end.
struct WebFolder {
  std::string root;
  WebFolder() {
    char pattern[] = "/tmp/velmora-bench-web-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    root = pattern;
    std::filesystem::create_directory_symlink(std::string(VELMORA_SOURCE_DIR) + "/demo/tv",
                                              root + "/tv");
    testsupport::RunCommand(
        {"bash", std::string(VELMORA_SOURCE_DIR) + "/scripts/setup-clips", root + "/clips", "40"},
        testsupport::EnvironmentWith({}), 180000);
  }
  ~WebFolder() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
};

struct Environment {
  testsupport::XvfbDisplay display;
  WebFolder web;
  testsupport::DemoServer server{web.root};
};

Environment& Shared() {
  static Environment env;
  return env;
}

std::unique_ptr<testsupport::ChildProcess> StartPlayer(testsupport::ScratchHome& home) {
  auto variables = home.Variables();
  variables.insert(variables.end(),
                   {{"DISPLAY", Shared().display.name()},
                    {"GSETTINGS_BACKEND", "memory"},
                    {"NO_AT_BRIDGE", "1"},
                    {"VELMORA_TEST_STATUS", "1"},
                    {"VELMORA_AUDIO_SINK", "fakesink"},
                    {"VELMORA_CHANNEL_LIST_URL", Shared().server.Url("/tv/tree.asp")}});
  testsupport::ChildOptions o;
  o.argv = {kPlayer};
  o.environment = testsupport::EnvironmentWith(variables);
  o.captureStdout = true;
  return std::make_unique<testsupport::ChildProcess>(o);
}

bool AwaitStatus(testsupport::ChildProcess& p, const std::string& event, int timeoutMs) {
  const std::string head = "velmora-status: " + event;
  return p.WaitForLine([&](const std::string& l) { return l.rfind(head, 0) == 0; }, timeoutMs)
      .has_value();
}

// utime + stime of a process, in clock ticks; -1 when it is gone.
long long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stoll(f);
    if (i == 15) {
      stime = std::stoll(f);
      break;
    }
  }
  return utime + stime;
}

// Every other process of the player's process group (WebKit's helpers).
std::vector<pid_t> Helpers(pid_t group) {
  std::vector<pid_t> out;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return out;
  while (dirent* e = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0 || pid == group) continue;
    if (getpgid(pid) == group) out.push_back(pid);
  }
  closedir(proc);
  return out;
}

void StartToFirstLogoFrame(benchmark::State& state) {
  Shared();  // the display, the server and its clips come up outside the timing
  for (auto _ : state) {
    testsupport::ScratchHome home;
    const auto start = Clock::now();
    auto player = StartPlayer(home);
    if (!AwaitStatus(*player, "first-logo-frame", 30000)) {
      state.SkipWithError("the logo never showed");
      break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    player.reset();
  }
  state.counters["goal_s"] = 1.0;
}
BENCHMARK(StartToFirstLogoFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Clicks the first channel of the demo list and waits until it plays.
bool PlayFirstChannel(testsupport::ChildProcess& player) {
  const auto window = Shared().display.FindWindow("Velmora");
  if (!window) return false;
  const auto g = Shared().display.Geometry(*window);
  if (!g) return false;
  // The web view's left edge and first row, as the window lays them out.
  Shared().display.MouseMove(g->x + 608 + 60, g->y + 44 + 37 + 14);
  if (!AwaitStatus(player, "status-text", 15000)) return false;
  Shared().display.Click();
  return AwaitStatus(player, "player-state PLAYING", 30000);
}

void MeasureCpu(benchmark::State& state, bool playing) {
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  constexpr int kWindowMs = 10000;
  double playerShare = 0, helperShare = 0;
  for (auto _ : state) {
    testsupport::ScratchHome home;
    auto player = StartPlayer(home);
    if (!AwaitStatus(*player, "first-logo-frame", 30000) ||
        !AwaitStatus(*player, "document", 30000)) {
      state.SkipWithError("the window did not come up");
      break;
    }
    if (playing && !PlayFirstChannel(*player)) {
      state.SkipWithError("the channel did not play");
      break;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up work settles
    const std::vector<pid_t> helpers = Helpers(player->pid());
    auto helperTicks = [&] {
      long long sum = 0;
      for (pid_t h : helpers) sum += std::max(0LL, CpuTicks(h));
      return sum;
    };
    const long long p0 = CpuTicks(player->pid()), h0 = helperTicks();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(kWindowMs));
    const long long p1 = CpuTicks(player->pid()), h1 = helperTicks();
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    playerShare = (p1 - p0) / tick / elapsed;
    helperShare = (h1 - h0) / tick / elapsed;
    state.SetIterationTime(elapsed);
    player.reset();
  }
  state.counters["player_cpu_percent_of_core"] = playerShare * 100.0;
  state.counters["webkit_helpers_cpu_percent_of_core"] = helperShare * 100.0;
  if (!playing) state.counters["goal_percent"] = 2.0;
}

void IdleCpuWhileLogoAnimates(benchmark::State& state) {
  MeasureCpu(state, false);
}
BENCHMARK(IdleCpuWhileLogoAnimates)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void CpuWhileAChannelPlays(benchmark::State& state) {
  MeasureCpu(state, true);
}
BENCHMARK(CpuWhileAChannelPlays)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
