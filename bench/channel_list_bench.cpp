// A channel list of 10,000 playlist entries, the size of a large real list:
//   ParseTenThousandEntries     - reading the playlist
//   PageForTenThousandEntries   - writing the channel page from it
//   TenThousandEntriesFetchedToShown - in the real player on its own Xvfb: from
//                                 the list's arrival to the web view having
//                                 loaded the generated page (goal: well under 1 s)
//   DemoPlaylistFetchedToShown  - the same for the demo's four channels: what
//                                 any first page costs (the web process starting)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "player/channels/channel_page.h"
#include "player/channels/m3u_playlist.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_server.h"
#include "tests/support/scratch_home.h"
#include "tests/support/xvfb_display.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 10000;
constexpr const char* kAddress = "http://127.0.0.1:8080/tv/big.m3u";

// Entries as large lists have them: id, name, logo and group attributes, and
// addresses of several kinds, in 40 groups. The logos lie beside the playlist
// (the server answers them at once), so waiting on a logo host is not measured.
std::string BigPlaylist() {
  std::string text = "#EXTM3U url-tvg=\"http://epg.example/guide.xml\"\n";
  for (int i = 1; i <= kEntries; ++i) {
    const std::string n = std::to_string(i);
    text += "#EXTINF:-1 tvg-id=\"ch" + n + ".example\" tvg-name=\"Channel " + n +
            "\" tvg-logo=\"logos/" + n + ".png\" group-title=\"Group " + std::to_string(i % 40) +
            "\",Channel " + n + " HD\n";
    text +=
        (i % 3 == 0) ? "rtsp://cam.example/live/" + n + "\n" : "../streams/" + n + "/index.m3u8\n";
  }
  return text;
}

void ParseTenThousandEntries(benchmark::State& state) {
  const std::string text = BigPlaylist();
  for (auto _ : state) {
    player::Playlist p = player::ParseM3u(text, kAddress);
    benchmark::DoNotOptimize(p.entries.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(ParseTenThousandEntries)->Unit(benchmark::kMillisecond);

void PageForTenThousandEntries(benchmark::State& state) {
  const player::Playlist p = player::ParseM3u(BigPlaylist(), kAddress);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string page = player::ChannelPageHtml(p);
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(PageForTenThousandEntries)->Unit(benchmark::kMillisecond);

// A folder with the big playlist, served by the demo server.
struct Served {
  std::string root;
  std::unique_ptr<testsupport::DemoServer> server;
  Served() {
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    root = mkdtemp(pattern);
    std::filesystem::create_directory(root + "/tv");
    std::ofstream(root + "/tv/big.m3u") << BigPlaylist();
    std::filesystem::copy_file(std::string(VELMORA_SOURCE_DIR) + "/demo/tv/channels.m3u",
                               root + "/tv/channels.m3u");
    server = std::make_unique<testsupport::DemoServer>(root);
  }
  ~Served() {
    server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

void FetchedToShown(benchmark::State& state, const std::string& path) {
  testsupport::XvfbDisplay display;
  Served served;
  for (auto _ : state) {
    testsupport::ScratchHome home;
    auto variables = home.Variables();
    variables.insert(variables.end(), {{"DISPLAY", display.name()},
                                       {"GSETTINGS_BACKEND", "memory"},
                                       {"NO_AT_BRIDGE", "1"},
                                       {"VELMORA_TEST_STATUS", "1"},
                                       {"VELMORA_AUDIO_SINK", "fakesink"},
                                       {"VELMORA_CHANNEL_LIST_URL", served.server->Url(path)}});
    testsupport::ChildOptions o;
    o.argv = {std::string(VELMORA_BINARY_DIR) + "/player/velmora"};
    o.environment = testsupport::EnvironmentWith(variables);
    o.captureStdout = true;
    testsupport::ChildProcess player(o);
    auto seen = [&](const std::string& event) {
      const std::string head = "velmora-status: " + event;
      return player.WaitForLine([&](const std::string& l) { return l.rfind(head, 0) == 0; }, 60000)
          .has_value();
    };
    if (!seen("channel-list-fetched")) {
      state.SkipWithError("the list never came");
      break;
    }
    const auto start = Clock::now();
    if (!seen("document")) {
      state.SkipWithError("the page never loaded");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void TenThousandEntriesFetchedToShown(benchmark::State& state) {
  FetchedToShown(state, "/tv/big.m3u");
  state.counters["entries"] = kEntries;
  state.counters["goal_s"] = 1.0;
}
BENCHMARK(TenThousandEntriesFetchedToShown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void DemoPlaylistFetchedToShown(benchmark::State& state) {
  FetchedToShown(state, "/tv/channels.m3u");
  state.counters["entries"] = 4;
}
BENCHMARK(DemoPlaylistFetchedToShown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
