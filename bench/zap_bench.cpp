// Zap time: from a channel key to the first picture of the new channel on the
// screen, in the real player on a virtual X server of its own (Xvfb), against
// gst-play-1.0 on the same address. Three kinds of channel, served by the demo
// server on 127.0.0.1: the demo's live HLS channel, an MPEG-TS clip (H.264 and
// AAC, made here) and the demo's WebM clip.
//   Zap/<kind>/velmora        - PageDown from a grey channel to the next one in
//                               the list: from xdotool's key press to the picture
//   Zap/<kind>/gst-play-start - from starting `gst-play-1.0 --videosink=gtksink`
//                               (the player's own video sink) to its first
//                               picture: a player with no channel keys zaps so
//   Zap/<kind>/gst-play-next  - gst-play-1.0 on the grey channel and the channel:
//                               from typing its key '>' to the picture
// All are seen the same way: screenshots of the picture area, taken as fast as
// the X server answers, and the first picture is the first screenshot in which
// the channel's own colours cover at least half as much of the area as they do
// once it plays. Goal: ours at most 1.2 x gst-play's start (medians).
// --runs=N sets the zaps of each kind (default 10); one of each kind comes
// first, untimed, so that no side pays for loading its plugins.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/demo_server.h"
#include "tests/support/eventually.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_home.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_display.h"

// Last: Xlib defines macros (Bool, Status, None) that other headers would trip on.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kPlayer = std::string(VELMORA_BINARY_DIR) + "/player/velmora";
constexpr int kClipSeconds = 30;
// A screenshot counts a pixel as a colour within this much on each channel.
constexpr int kTolerance = 40;
// The channel's colours must cover this much more of the area than before,
// without a break, for this long, before what they cover counts as settled.
constexpr double kRise = 0.05;
constexpr double kSettleMs = 600;
constexpr int kPictureTimeoutMs = 20000;
// Between screenshots: the X server also draws both players' pictures.
constexpr auto kCapturePause = 2ms;

struct Rect {
  int x, y, w, h;
};
// Where the window shows the picture (the logo's rectangle, which the picture
// fills), from the window's top left corner.
constexpr Rect kPictureArea{8, 48, 578, 448};

struct Kind {
  std::string name;
  std::string path;               // on the demo server
  int greyBefore;                 // the number of the grey channel before it in the list
  std::vector<uint32_t> colours;  // what most of its picture is, 0xRRGGBB
};

const std::vector<uint32_t> kGrey = {0x808080};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"HLS", "/clips/live/live.m3u8", 3, {0x10305A}},  // the ball's background
      {"MPEG-TS", "/clips/zap.ts", 5, {0x208040}},
      {"WebM", "/clips/channel1.webm", 1, {0xFFFF00, 0x00FFFF, 0xFF00FF}},  // three of the bars
  };
  return kinds;
}

// Each grey channel has an address of its own, so that PageDown from it goes
// to the channel after it.
std::string ChannelList() {
  std::string text = "#EXTM3U\n";
  for (const Kind& kind : Kinds()) {
    const std::string n = std::to_string(kind.greyBefore);
    text += "#EXTINF:-1 tvg-chno=\"" + n + "\",Grey " + n + "\n../clips/grey.webm?" + n + "\n";
    text += "#EXTINF:-1 tvg-chno=\"" + std::to_string(kind.greyBefore + 1) + "\"," + kind.name +
            "\n.." + kind.path + "\n";
  }
  return text;
}

// Runs a pipeline given as gst-launch-1.0's words, none of which holds a space.
bool Gst(const std::string& pipeline) {
  std::vector<std::string> argv = {"gst-launch-1.0", "-q", "-e"};
  std::istringstream words(pipeline);
  for (std::string w; words >> w;) argv.push_back(w);
  return testsupport::RunCommand(argv, testsupport::EnvironmentWith({}), 120000).exitCode == 0;
}

// The demo's clips, an MPEG-TS clip, a grey clip and the channel list, made
// once in a folder of their own.
struct ZapChannels {
  testsupport::TempFolder folder{"velmora-zap-bench"};
  ZapChannels() {
    const std::string clips = folder.Path("clips");
    if (testsupport::RunCommand({"bash", std::string(VELMORA_SOURCE_DIR) + "/scripts/setup-clips",
                                 clips, std::to_string(kClipSeconds)},
                                testsupport::EnvironmentWith({}), 180000)
            .exitCode != 0) {
      throw std::runtime_error("the demo clips could not be made");
    }
    const std::string frames = " num-buffers=" + std::to_string(kClipSeconds * 25);
    const std::string blocks = " num-buffers=" + std::to_string(kClipSeconds * 44100 / 1024 + 1);
    const std::string picture = " ! video/x-raw,width=320,height=240,framerate=25/1 ! ";
    const bool made =
        Gst("mpegtsmux name=mux ! filesink location=" + clips + "/zap.ts videotestsrc" + frames +
            " pattern=ball background-color=0xff208040" + picture +
            "openh264enc gop-size=25 ! h264parse ! mux. audiotestsrc" + blocks +
            " samplesperbuffer=1024 volume=0.2 ! audio/x-raw,rate=44100,channels=2 ! audioconvert"
            " ! avenc_aac ! aacparse ! mux.") &&
        Gst("videotestsrc" + frames + " pattern=solid-color foreground-color=0xff808080" + picture +
            "vp8enc deadline=1 cpu-used=8 ! webmmux ! filesink location=" + clips + "/grey.webm");
    if (!made) throw std::runtime_error("the MPEG-TS or grey clip could not be made");
    std::filesystem::create_directory(folder.Path("tv"));
    std::ofstream(folder.Path("tv/zap.m3u")) << ChannelList();
  }
};

// Reads the screen straight from the X server, which is much faster than a
// screenshot tool: the zaps are timed by it.
class ScreenProbe {
 public:
  explicit ScreenProbe(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    if (x_ == nullptr) throw std::runtime_error("cannot open display " + display);
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // a failed read is no picture
  }
  ~ScreenProbe() { XCloseDisplay(x_); }
  ScreenProbe(const ScreenProbe&) = delete;
  ScreenProbe& operator=(const ScreenProbe&) = delete;

  // The share of the rectangle's pixels near one of the colours; 0 when it cannot be read.
  double Share(const Rect& r, const std::vector<uint32_t>& colours) const {
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), r.x, r.y, static_cast<unsigned>(r.w),
                              static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    // Xvfb's 24-bit screen: 32 bits a pixel, red in the high byte.
    const bool expected = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                          image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    long near = 0;
    for (int y = 0; expected && y < r.h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
      for (int x = 0; x < r.w; ++x) {
        near += std::any_of(colours.begin(), colours.end(),
                            [&](uint32_t c) { return Near(row[x], c); });
      }
    }
    XDestroyImage(image);
    if (!expected) throw std::runtime_error("the screen is not 24-bit RGB");
    return static_cast<double>(near) / (static_cast<double>(r.w) * r.h);
  }

 private:
  static bool Near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d > kTolerance || d < -kTolerance) return false;
    }
    return true;
  }

  ::Display* x_;
};

struct Sample {
  double ms;  // after the start, when the screenshot had come back
  double share;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Screenshots of the area from `start` on, until the colours have risen over
// the baseline and stayed up for kSettleMs. The first picture is the first
// screenshot halfway from the baseline to where they settled; nothing if they
// never settle within the time.
struct Watched {
  std::optional<double> firstPictureMs;
  double meanIntervalMs = 0;
};
Watched Watch(const ScreenProbe& probe, const Rect& area, const std::vector<uint32_t>& colours,
              double baseline, Clock::time_point start, const std::function<void()>& between) {
  std::vector<Sample> samples;
  std::optional<size_t> upSince;
  Watched watched;
  while (true) {
    const double share = probe.Share(area, colours);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    samples.push_back({ms, share});
    if (share < baseline + kRise) {
      upSince.reset();
    } else if (!upSince) {
      upSince = samples.size() - 1;
    } else if (ms - samples[*upSince].ms >= kSettleMs) {
      break;
    }
    if (ms > kPictureTimeoutMs) return watched;
    if (between) between();
    std::this_thread::sleep_for(kCapturePause);
  }
  std::vector<double> settled;
  for (size_t i = *upSince; i < samples.size(); ++i) settled.push_back(samples[i].share);
  const double half = baseline + (Median(settled) - baseline) / 2;
  for (const Sample& s : samples) {
    if (s.share >= half) {
      watched.firstPictureMs = s.ms;
      break;
    }
  }
  watched.meanIntervalMs = samples.back().ms / static_cast<double>(samples.size());
  return watched;
}

// A program in a process group of its own, with nothing on its standard
// output; its standard input is a terminal of ours when asked (gst-play-1.0
// takes keys only from a terminal). Killed with all it started when it goes.
class Spawned {
 public:
  Spawned(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
          bool terminal = false) {
    if (terminal) {
      terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) {
        Close();
        throw std::runtime_error("no terminal for " + argv[0]);
      }
    }
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (terminal_ >= 0) posix_spawn_file_actions_addopen(&files, 0, ptsname(terminal_), O_RDWR, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int failed = posix_spawnp(&pid_, args[0], &files, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
      Close();
      throw std::runtime_error("cannot start " + argv[0]);
    }
  }
  ~Spawned() {
    if (!exitCode_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    Close();
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  pid_t pid() const { return pid_; }
  // Waits on the process itself, so that its end is known at once.
  int Wait() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    kill(-pid_, SIGKILL);  // what it started
    return *exitCode_;
  }
  // Types a key on its terminal.
  bool Type(char key) { return terminal_ >= 0 && write(terminal_, &key, 1) == 1; }

 private:
  void Close() {
    if (terminal_ >= 0) close(terminal_);
    terminal_ = -1;
  }

  pid_t pid_ = -1;
  int terminal_ = -1;
  std::optional<int> exitCode_;
};

// Runs a program to its end: when it has returned, an X tool has sent its key.
bool RunTool(const std::vector<std::string>& argv, const std::string& display) {
  try {
    return Spawned(argv, testsupport::EnvironmentWith({{"DISPLAY", display}})).Wait() == 0;
  } catch (const std::runtime_error&) {
    return false;
  }
}

struct Environment {
  testsupport::XvfbDisplay display;
  ZapChannels channels;
  testsupport::DemoServer server{channels.folder.path()};
  ScreenProbe probe{display.name()};
};

Environment& Shared() {
  static Environment env;
  return env;
}

// What each benchmark measured, for the summary at the end.
struct Figures {
  std::vector<double> firstPictureMs;
  std::vector<double> keyLineMs;      // velmora: the status line saying the key was taken
  std::vector<double> pictureLineMs;  // velmora: the status line saying the picture is there
  std::vector<double> keyToolMs;      // xdotool's run, from its start to its end
};
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> results;
  return results;
}

void Report(benchmark::State& state, const Figures& f, double intervalMs) {
  if (f.firstPictureMs.empty()) return;
  const auto [low, high] = std::minmax_element(f.firstPictureMs.begin(), f.firstPictureMs.end());
  state.counters["median_ms"] = Median(f.firstPictureMs);
  state.counters["min_ms"] = *low;
  state.counters["max_ms"] = *high;
  state.counters["capture_every_ms"] = intervalMs;
  if (!f.keyLineMs.empty()) state.counters["key_line_ms"] = Median(f.keyLineMs);
  if (!f.pictureLineMs.empty()) state.counters["picture_line_ms"] = Median(f.pictureLineMs);
}

// The status lines of the player, each stamped when it was read.
class StatusLog {
 public:
  explicit StatusLog(testsupport::ChildProcess& player) : player_(player) {}

  void Poll() {
    const size_t n = player_.Lines().size();
    stamps_.resize(n, Clock::now());
  }
  size_t Mark() {
    Poll();
    return stamps_.size();
  }
  // The first line "EVENT" or "EVENT VALUE..." from line `from` on.
  std::optional<size_t> Find(size_t from, const std::string& event) const {
    const std::string head = "velmora-status: " + event;
    const auto& lines = player_.Lines();
    for (size_t i = from; i < stamps_.size(); ++i) {
      const std::string& l = lines[i];
      if (l.rfind(head, 0) == 0 && (l.size() == head.size() || l[head.size()] == ' ')) return i;
    }
    return std::nullopt;
  }
  std::optional<size_t> Await(size_t from, const std::string& event, int timeoutMs) {
    std::optional<size_t> at;
    testsupport::Eventually(
        [&] {
          Poll();
          return (at = Find(from, event)).has_value();
        },
        std::chrono::milliseconds(timeoutMs), 2ms);
    return at;
  }
  std::string Value(size_t at) const {
    const std::string& l = player_.Lines()[at];
    const auto space = l.find(' ', 16);
    return space == std::string::npos ? std::string() : l.substr(space + 1);
  }
  double MsAfter(size_t at, Clock::time_point start) const {
    return std::chrono::duration<double, std::milli>(stamps_[at] - start).count();
  }

 private:
  testsupport::ChildProcess& player_;
  std::vector<Clock::time_point> stamps_;
};

// The player with the zap channel list, its window found and given the keyboard.
class ZapPlayer {
 public:
  ZapPlayer() {
    Environment& env = Shared();
    auto variables = home_.Variables();
    variables.insert(variables.end(), {{"DISPLAY", env.display.name()},
                                       {"GSETTINGS_BACKEND", "memory"},
                                       {"NO_AT_BRIDGE", "1"},
                                       {"VELMORA_TEST_STATUS", "1"},
                                       {"VELMORA_AUDIO_SINK", "fakesink"},
                                       {"VELMORA_CHANNEL_LIST_URL", env.server.Url("/tv/zap.m3u")},
                                       {"VELMORA_CHANNEL_LIST_HOST", ""}});
    testsupport::ChildOptions o;
    o.argv = {kPlayer};
    o.environment = testsupport::EnvironmentWith(variables);
    o.captureStdout = true;
    env.display.MouseMove(1, 1);  // no link under the pointer
    player_ = std::make_unique<testsupport::ChildProcess>(o);
    log_ = std::make_unique<StatusLog>(*player_);
    if (!log_->Await(0, "channels", 60000) || !log_->Await(0, "document", 60000)) {
      failure_ = "the window did not show the channel list";
      return;
    }
    const auto window = env.display.AwaitWindow("Velmora", 5000);
    const auto g = window ? env.display.Geometry(*window) : std::nullopt;
    if (!g) {
      failure_ = "no window named Velmora";
      return;
    }
    area_ = {g->x + kPictureArea.x, g->y + kPictureArea.y, kPictureArea.w, kPictureArea.h};
    env.display.Tool({"xdotool", "windowfocus", "--sync", *window});
  }
  ~ZapPlayer() {
    if (player_->Running()) {
      player_->Signal(SIGTERM);
      player_->Wait(15000);
    }
  }

  const std::string& failure() const { return failure_; }

  // Tunes the grey channel before the kind by its number and waits until it
  // plays with its picture on the screen.
  bool TuneGrey(const Kind& kind) {
    Environment& env = Shared();
    const double before = env.probe.Share(area_, kGrey);
    const size_t mark = log_->Mark();
    if (!RunTool({"xdotool", "key", "--delay", "0", std::to_string(kind.greyBefore), "Return"},
                 env.display.name())) {
      return Fail("xdotool failed");
    }
    const Clock::time_point start = Clock::now();
    if (!Watch(env.probe, area_, kGrey, before, start, [&] { log_->Poll(); }).firstPictureMs) {
      return Fail("the grey channel's picture did not show");
    }
    if (!log_->Await(mark, "player-state PLAYING", 20000)) {
      return Fail("the grey channel did not play");
    }
    return true;
  }

  // PageDown from the grey channel: how long until the kind's picture shows.
  bool Zap(const Kind& kind, Figures& figures, double& intervalMs) {
    Environment& env = Shared();
    const double baseline = env.probe.Share(area_, kind.colours);
    const size_t mark = log_->Mark();
    const Clock::time_point launched = Clock::now();
    if (!RunTool({"xdotool", "key", "--delay", "0", "Page_Down"}, env.display.name())) {
      return Fail("xdotool failed");
    }
    const Clock::time_point pressed = Clock::now();
    const Watched watched =
        Watch(env.probe, area_, kind.colours, baseline, pressed, [&] { log_->Poll(); });
    if (!watched.firstPictureMs) return Fail("the channel's picture did not show");
    const auto key = log_->Await(mark, "key next-channel", 1000);
    const auto tune = log_->Await(mark, "tune", 1000);
    const auto picture = log_->Await(mark, "player-picture", 1000);
    if (!key || !tune || !picture) return Fail("the status lines of the zap are missing");
    if (log_->Value(*tune) != env.server.Url(kind.path)) {
      return Fail("the zap tuned " + log_->Value(*tune));
    }
    figures.firstPictureMs.push_back(*watched.firstPictureMs);
    figures.keyLineMs.push_back(log_->MsAfter(*key, pressed));
    figures.pictureLineMs.push_back(log_->MsAfter(*picture, pressed));
    figures.keyToolMs.push_back(
        std::chrono::duration<double, std::milli>(pressed - launched).count());
    intervalMs = watched.meanIntervalMs;
    return true;
  }

 private:
  bool Fail(const std::string& why) {
    failure_ = why;
    return false;
  }

  testsupport::ScratchHome home_;
  std::unique_ptr<testsupport::ChildProcess> player_;
  std::unique_ptr<StatusLog> log_;
  Rect area_{};
  std::string failure_;
};

void ZapVelmora(benchmark::State& state, const Kind* kind) {
  Shared();  // the display, the clips and the server come up outside the timing
  ZapPlayer player;
  Figures warmUp, figures;
  double intervalMs = 0;
  if (!player.failure().empty() || !player.TuneGrey(*kind) ||
      !player.Zap(*kind, warmUp, intervalMs)) {
    state.SkipWithError(player.failure().c_str());
    return;
  }
  for (auto _ : state) {
    if (!player.TuneGrey(*kind) || !player.Zap(*kind, figures, intervalMs)) {
      state.SkipWithError(player.failure().c_str());
      break;
    }
    state.SetIterationTime(figures.firstPictureMs.back() / 1000);
  }
  Report(state, figures, intervalMs);
  Results()[kind->name + "/velmora"] = figures;
}

bool HaveGstPlay() {
  return RunTool({"gst-play-1.0", "--version"}, Shared().display.name());
}

// gst-play-1.0 on the addresses, with the player's video sink and a silent
// audio sink that keeps time, as VELMORA_AUDIO_SINK=fakesink gives the player.
std::unique_ptr<Spawned> StartGstPlay(const testsupport::ScratchHome& home,
                                      const std::vector<std::string>& paths, bool keys) {
  Environment& env = Shared();
  auto variables = home.Variables();
  variables.insert(
      variables.end(),
      {{"DISPLAY", env.display.name()}, {"GSETTINGS_BACKEND", "memory"}, {"NO_AT_BRIDGE", "1"}});
  std::vector<std::string> argv = {"gst-play-1.0", "-q", "--videosink=gtksink",
                                   "--audiosink=fakesink sync=true"};
  if (!keys) argv.push_back("--no-interactive");
  for (const std::string& path : paths) argv.push_back(env.server.Url(path));
  return std::make_unique<Spawned>(argv, testsupport::EnvironmentWith(variables), keys);
}

// gtksink's own window, wherever it was put.
std::optional<Rect> GstPlayWindow(const Spawned& gstPlay) {
  const testsupport::XvfbDisplay& display = Shared().display;
  std::optional<Rect> area;
  testsupport::Eventually(
      [&] {
        std::istringstream ids(display.Tool(
            {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(gstPlay.pid())}));
        for (std::string id; ids >> id;) {
          const auto g = display.Geometry(id);
          if (g && g->width > 1 && g->height > 1) area = Rect{g->x, g->y, g->width, g->height};
        }
        return area.has_value();
      },
      15s, testsupport::XvfbDisplay::kToolPoll);
  return area;
}

std::string GreyPath(const Kind& kind) {
  return "/clips/grey.webm?" + std::to_string(kind.greyBefore);
}

// Starting gst-play-1.0 on the channel: from the start to its first picture.
void StartGstPlayOn(benchmark::State& state, const Kind* kind) {
  Environment& env = Shared();
  if (!HaveGstPlay()) {
    state.SkipWithError("gst-play-1.0 is missing (Debian: gstreamer1.0-plugins-base-apps)");
    return;
  }
  testsupport::ScratchHome home;
  // The untimed start: GStreamer's registry in the fresh home, and where the window goes.
  Rect area{};
  {
    auto gstPlay = StartGstPlay(home, {kind->path}, false);
    const auto window = GstPlayWindow(*gstPlay);
    if (!window ||
        !Watch(env.probe, *window, kind->colours, 0, Clock::now(), nullptr).firstPictureMs) {
      state.SkipWithError("gst-play-1.0 showed no picture");
      return;
    }
    area = *window;
  }
  Figures figures;
  double intervalMs = 0;
  for (auto _ : state) {
    // The last one's window has gone.
    testsupport::Eventually([&] { return env.probe.Share(area, kind->colours) < kRise; }, 10s,
                            10ms);
    const double baseline = env.probe.Share(area, kind->colours);
    const Clock::time_point start = Clock::now();
    auto gstPlay = StartGstPlay(home, {kind->path}, false);
    const Watched watched = Watch(env.probe, area, kind->colours, baseline, start, nullptr);
    if (!watched.firstPictureMs) {
      state.SkipWithError("gst-play-1.0 showed no picture");
      break;
    }
    figures.firstPictureMs.push_back(*watched.firstPictureMs);
    intervalMs = watched.meanIntervalMs;
    state.SetIterationTime(*watched.firstPictureMs / 1000);
  }
  Report(state, figures, intervalMs);
  Results()[kind->name + "/gst-play-start"] = figures;
}

// gst-play-1.0 on a list of the grey channel and the channel, going from one
// to the other with its keys '>' and '<': from typing '>' to the picture. Its
// change of item is the nearest it has to a zap.
void NextInGstPlay(benchmark::State& state, const Kind* kind) {
  Environment& env = Shared();
  if (!HaveGstPlay()) {
    state.SkipWithError("gst-play-1.0 is missing (Debian: gstreamer1.0-plugins-base-apps)");
    return;
  }
  testsupport::ScratchHome home;
  auto gstPlay = StartGstPlay(home, {GreyPath(*kind), kind->path}, true);
  const auto area = GstPlayWindow(*gstPlay);
  auto shows = [&](char key, const std::vector<uint32_t>& colours) {
    // Without a key, the first item may be showing already.
    const double baseline = key == 0 ? 0 : env.probe.Share(*area, colours);
    if (key != 0 && !gstPlay->Type(key)) return Watched{};
    return Watch(env.probe, *area, colours, baseline, Clock::now(), nullptr);
  };
  // Untimed: the grey picture, then the channel once and back.
  if (!area || !shows(0, kGrey).firstPictureMs || !shows('>', kind->colours).firstPictureMs ||
      !shows('<', kGrey).firstPictureMs) {
    state.SkipWithError("gst-play-1.0 did not go from item to item");
    return;
  }
  Figures figures;
  double intervalMs = 0;
  for (auto _ : state) {
    const Watched watched = shows('>', kind->colours);
    if (!watched.firstPictureMs || !shows('<', kGrey).firstPictureMs) {
      state.SkipWithError("gst-play-1.0 did not go from item to item");
      break;
    }
    figures.firstPictureMs.push_back(*watched.firstPictureMs);
    intervalMs = watched.meanIntervalMs;
    state.SetIterationTime(*watched.firstPictureMs / 1000);
  }
  Report(state, figures, intervalMs);
  Results()[kind->name + "/gst-play-next"] = figures;
}

std::string Spread(const std::vector<double>& v) {
  char text[96];
  const auto [low, high] = std::minmax_element(v.begin(), v.end());
  std::snprintf(text, sizeof text, "%.0f ms (%.0f to %.0f)", Median(v), *low, *high);
  return text;
}

const Figures* Found(const Kind& kind, const std::string& player) {
  const auto at = Results().find(kind.name + "/" + player);
  return at == Results().end() || at->second.firstPictureMs.empty() ? nullptr : &at->second;
}

// The figures as rows for BENCHMARKS.md.
void PrintSummary() {
  std::printf(
      "\n| channel | velmora: PageDown to the first picture | gst-play-1.0: start to the first "
      "picture | ratio | gst-play-1.0: '>' to the first picture | ratio |\n"
      "|---|---|---|---|---|---|\n");
  for (const Kind& kind : Kinds()) {
    const Figures* ours = Found(kind, "velmora");
    const Figures* start = Found(kind, "gst-play-start");
    const Figures* next = Found(kind, "gst-play-next");
    if (ours == nullptr) continue;
    const double median = Median(ours->firstPictureMs);
    auto against = [&](const Figures* f) {
      if (f == nullptr) return std::string("| | ");
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, "%.2f", median / Median(f->firstPictureMs));
      return "| " + Spread(f->firstPictureMs) + " | " + ratio + " ";
    };
    std::printf("| %s | %s %s%s|\n", kind.name.c_str(), Spread(ours->firstPictureMs).c_str(),
                against(start).c_str(), against(next).c_str());
  }
  std::printf("\nvelmora's status lines after the key press (medians):\n");
  for (const Kind& kind : Kinds()) {
    if (const Figures* ours = Found(kind, "velmora")) {
      std::printf("  %s: key taken %.1f ms, player-picture %.0f ms (xdotool's own run %.1f ms)\n",
                  kind.name.c_str(), Median(ours->keyLineMs), Median(ours->pictureLineMs),
                  Median(ours->keyToolMs));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(argv[i] + 7));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  for (const Kind& kind : Kinds()) {
    for (const auto& [player, run] :
         {std::pair{"velmora", &ZapVelmora}, std::pair{"gst-play-start", &StartGstPlayOn},
          std::pair{"gst-play-next", &NextInGstPlay}}) {
      benchmark::RegisterBenchmark(("Zap/" + kind.name + "/" + player).c_str(), run, &kind)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(runs);
    }
  }
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
