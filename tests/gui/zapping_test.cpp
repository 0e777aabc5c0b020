// Changing channels with the keyboard in the real window under Xvfb: stepping
// through the list, typing numbers, going back, Enter on a link the keyboard
// focused; the channel watched last played again at the next start; the title
// naming the channel; the audio key switching a channel's languages.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gui/player_session.h"

namespace guitest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kStatusPrefix = "velmora-status: ";
// Between the channel's name and the program's in the title.
constexpr const char* kDash = " \u2013 ";

// The demo's channels by number: their clips and their names (the playlist's
// and the web page's alike).
const char* const kClips[] = {"/clips/channel1.webm",  "/clips/channel2.webm",
                              "/clips/channel3.webm",  "/clips/channel4.webm",
                              "/clips/live/live.m3u8", "/clips/channel6.mkv"};
const char* const kNames[] = {"Test Card", "Bouncing Ball",     "Rings",
                              "Pinwheel",  "Live: Orange Ball", "Two Languages"};

// The control bar's second button, beside Play.
constexpr Point kStopButton{kPlayButton.x + 32, kPlayButton.y};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text parses as a key file with a [Velmora] group and holds `value` as
// the value of some key.
bool KeyFileHolds(const std::string& text, const std::string& value) {
  GKeyFile* file = g_key_file_new();
  bool found = false;
  if (g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr) &&
      g_key_file_has_group(file, "Velmora")) {
    gchar** groups = g_key_file_get_groups(file, nullptr);
    for (gchar** group = groups; *group != nullptr && !found; ++group) {
      gchar** keys = g_key_file_get_keys(file, *group, nullptr, nullptr);
      for (gchar** key = keys; keys != nullptr && *key != nullptr && !found; ++key) {
        gchar* v = g_key_file_get_string(file, *group, *key, nullptr);
        found = v != nullptr && value == v;
        g_free(v);
      }
      g_strfreev(keys);
    }
    g_strfreev(groups);
  }
  g_key_file_free(file);
  return found;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A session of the player with a view over its status lines by place, so that
// what is awaited is known to have come after a given key.
class Zapping {
 public:
  explicit Zapping(SessionOptions options) : session_(std::move(options)) {}
  PlayerSession& s() { return session_; }

  // Where the next status line will be.
  size_t Mark() { return s().player().Lines().size(); }
  // The place of the first line "EVENT[ VALUE]" at `from` or after it (any
  // value when none is given); nothing when none comes in time.
  std::optional<size_t> Next(size_t from, const std::string& event,
                             const std::optional<std::string>& value = std::nullopt,
                             std::chrono::milliseconds timeout = 30s) {
    std::optional<size_t> found;
    Eventually(
        [&] {
          const auto& lines = s().player().Lines();
          for (; from < lines.size(); ++from) {
            if (Matches(lines[from], event, value)) {
              found = from;
              return true;
            }
          }
          return false;
        },
        timeout, 10ms);
    return found;
  }
  // The value of the line at a place found by Next.
  std::string ValueAt(size_t at) {
    const std::string& line = s().player().Lines()[at];
    const size_t space = line.find(' ', std::string(kStatusPrefix).size());
    return space == std::string::npos ? std::string() : line.substr(space + 1);
  }
  // The values of every "EVENT" line from `from` on.
  std::vector<std::string> ValuesSince(size_t from, const std::string& event) {
    std::vector<std::string> values;
    const auto& lines = s().player().Lines();
    for (size_t i = from; i < lines.size(); ++i) {
      if (Matches(lines[i], event, std::nullopt)) values.push_back(ValueAt(i));
    }
    return values;
  }
  // Presses keys (xdotool's names) in the window one after the other.
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) s().display().Key(s().window(), key);
  }
  // How often the demo server was asked for a path.
  size_t Requests(const std::string& path) {
    const auto paths = s().server().RequestedPaths();
    return static_cast<size_t>(std::count(paths.begin(), paths.end(), path));
  }

 private:
  static bool Matches(const std::string& line, const std::string& event,
                      const std::optional<std::string>& value) {
    const std::string head = kStatusPrefix + event;
    if (line == head) return !value || value->empty();
    if (line.rfind(head + " ", 0) != 0) return false;
    return !value || line.substr(head.size() + 1) == *value;
  }

  PlayerSession session_;
};

// ---- Stepping, numbers and going back, on a playlist and on a web page ----

struct ChannelList {
  const char* label;
  const char* path;
};
void PrintTo(const ChannelList& list, std::ostream* out) {
  *out << list.path;
}

class ZappingThroughTheList : public ::testing::TestWithParam<ChannelList> {};

TEST_P(ZappingThroughTheList, KeysStepTypeAndGoBackAndTheTitleNamesTheChannel) {
  SessionOptions options;
  options.channelListPath = GetParam().path;
  Zapping z(options);
  ASSERT_TRUE(z.s().Start()) << z.s().Failure() << "\n" << z.s().Transcript();
  ASSERT_TRUE(z.Next(0, "channels", "6")) << "the list's channels are read\n" << z.s().Transcript();

  struct Step {
    std::vector<std::string> keys;
    int channel;       // the number tuned to; 0: none
    const char* note;  // the note shown instead
  };
  const Step steps[] = {
      {{"Next"}, 1, ""},  // nothing plays yet: the first
      {{"Next"}, 2, ""},
      {{"Prior"}, 1, ""},
      {{"Prior"}, 6, ""},  // wrapping at the start
      {{"Next"}, 1, ""},   // and at the end
      {{"ctrl+Down"}, 2, ""},
      {{"ctrl+Up"}, 1, ""},
      {{"3", "Return"}, 3, ""},
      {{"4"}, 4, ""},  // tuned once the typing stops
      {{"9", "9", "Return"}, 0, "No channel 99"},
      {{"l"}, 3, ""},  // the channel before
      {{"L"}, 4, ""},  // and back again
  };
  for (const Step& step : steps) {
    std::string keys;
    for (const std::string& k : step.keys) keys += k + " ";
    SCOPED_TRACE("keys " + keys);
    const size_t mark = z.Mark();
    const char* clip = step.channel > 0 ? kClips[step.channel - 1] : "";
    const size_t asked = step.channel > 0 ? z.Requests(clip) : 0;
    z.Keys(step.keys);
    // Each digit shows in the banner as it is typed.
    std::string typed;
    for (const std::string& k : step.keys) {
      if (k.size() != 1 || k[0] < '0' || k[0] > '9') continue;
      typed += k;
      EXPECT_TRUE(z.Next(mark, "banner", "Channel " + typed + "_", 5s)) << z.s().Transcript();
    }
    if (step.channel == 0) {
      ASSERT_TRUE(z.Next(mark, "note", step.note, 5s)) << z.s().Transcript();
      EXPECT_EQ(z.ValuesSince(mark, "tune"), std::vector<std::string>{}) << z.s().Transcript();
      continue;
    }
    const std::string address = z.s().server().Url(clip);
    const auto tune = z.Next(mark, "tune", std::nullopt, 10s);
    ASSERT_TRUE(tune) << z.s().Transcript();
    ASSERT_EQ(z.ValueAt(*tune), address) << z.s().Transcript();
    const std::string title = kNames[step.channel - 1] + std::string(kDash) + "Velmora";
    EXPECT_TRUE(z.Next(*tune, "title", title, 5s)) << z.s().Transcript();
    EXPECT_TRUE(z.Next(*tune, "player-state", "PLAYING")) << z.s().Transcript();
    EXPECT_TRUE(Eventually([&] { return z.Requests(clip) > asked; }, 10s, kXPoll))
        << "the demo server was asked for " << clip;
    EXPECT_EQ(z.ValuesSince(mark, "tune"), std::vector<std::string>{address}) << "tuned once";
  }
  // The window's own title, as the desktop shows it; once the channel is
  // stopped, it names the program alone.
  EXPECT_TRUE(z.s().display().AwaitWindow(std::string("Pinwheel") + kDash + "Velmora", 5000))
      << z.s().Transcript();
  const size_t mark = z.Mark();
  z.s().PointAt(kStopButton.x, kStopButton.y);
  z.s().display().Click();
  const auto stopped = z.Next(mark, "player-state", "STOPPED", 10s);
  ASSERT_TRUE(stopped) << z.s().Transcript();
  EXPECT_TRUE(z.Next(*stopped, "title", "Velmora", 5s)) << z.s().Transcript();
  EXPECT_TRUE(z.s().display().AwaitWindow("Velmora", 5000));
}

INSTANTIATE_TEST_SUITE_P(Lists, ZappingThroughTheList,
                         ::testing::Values(ChannelList{"Playlist", "/tv/channels.m3u"},
                                           ChannelList{"WebPage", "/tv/tree.asp"}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Enter on a link the keyboard focused ----

TEST(ZappingWithTheKeyboardFocus, EnterPlaysTheLinkTabFocusedButNotOneClicked) {
  SessionOptions options;
  options.channelListPath = "/tv/tree.asp";
  Zapping z(options);
  ASSERT_TRUE(z.s().Start()) << z.s().Failure() << "\n" << z.s().Transcript();
  ASSERT_TRUE(z.Next(0, "channels", "6")) << z.s().Transcript();
  const testsupport::WindowGeometry g = z.s().Geometry();
  // The channel list as drawn; the pointer is off the window, so only the
  // keyboard's focus ring changes it.
  auto list = [&] {
    const Screenshot shot = z.s().display().Capture();
    std::vector<uint32_t> pixels;
    for (int y = kWebView.y; y < kWebView.y + kWebView.h; ++y) {
      for (int x = kWebView.x; x < kWebView.x + kWebView.w; ++x) {
        pixels.push_back(shot.At(g.x + x, g.y + y));
      }
    }
    return pixels;
  };
  // The page reports its focus to the window as it draws the ring: Enter
  // waits until the ring has moved.
  for (int i = 0; i < 2; ++i) {
    const std::vector<uint32_t> before = list();
    z.Keys({"Tab"});
    ASSERT_TRUE(Eventually([&] { return list() != before; }, 10s, kCapturePoll))
        << "Tab " << i + 1 << " moves the focus ring";
  }
  size_t mark = z.Mark();
  z.Keys({"Return"});
  const auto tune = z.Next(mark, "tune", std::nullopt, 10s);
  ASSERT_TRUE(tune) << z.s().Transcript();
  EXPECT_EQ(z.ValueAt(*tune), z.s().server().Url(kClips[1])) << "the second link";
  EXPECT_TRUE(z.Next(*tune, "player-state", "PLAYING")) << z.s().Transcript();
  EXPECT_EQ(z.ValuesSince(mark, "new-window"), std::vector<std::string>{})
      << "the player tuned; the page did not open the link itself";

  // A link clicked with the mouse plays, and keeps the page's focus, but Enter
  // still means full screen.
  const std::string clicked = z.s().server().Url(kClips[3]);
  mark = z.Mark();
  z.s().PointAt(kWebView.x + 60, kWebView.y + 37 + 3 * 29 + 14);
  ASSERT_TRUE(z.Next(mark, "status-text", clicked, 10s)) << z.s().Transcript();
  z.s().display().Click();
  ASSERT_TRUE(z.Next(mark, "new-window", clicked, 10s)) << z.s().Transcript();
  z.s().PointAt(kWebView.x + 60, kWebView.y + 400);  // off the links
  mark = z.Mark();
  z.Keys({"Return"});
  EXPECT_TRUE(z.Next(mark, "full-screen", "on", 10s)) << z.s().Transcript();
  EXPECT_EQ(z.ValuesSince(mark, "tune"), std::vector<std::string>{}) << z.s().Transcript();
}

// ---- The channel watched last, at the next start ----

// Ends the player as the desktop would, and waits for it.
::testing::AssertionResult EndsCleanly(PlayerSession& s) {
  s.player().Signal(SIGTERM);
  const auto code = s.player().Wait(15000);
  if (code == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (code ? "exit code " + std::to_string(*code) : std::string("still running")) << "\n"
         << s.Transcript();
}

TEST(TheLastChannel, PlaysAgainAtTheNextStartUnlessResumeIsOff) {
  SessionOptions options;
  options.channelListPath = "/tv/channels.m3u";
  Zapping z(options);
  PlayerSession& s = z.s();
  const std::string third = s.server().Url(kClips[2]);
  ASSERT_TRUE(s.Start()) << s.Failure() << "\n" << s.Transcript();
  z.Keys({"3", "Return"});
  const auto tune = z.Next(0, "tune", third);
  ASSERT_TRUE(tune) << s.Transcript();
  ASSERT_TRUE(z.Next(*tune, "player-state", "PLAYING")) << s.Transcript();
  ASSERT_TRUE(EndsCleanly(s));

  // The same home and list: channel 3 plays with no key pressed.
  ASSERT_TRUE(s.Start()) << s.Failure() << "\n" << s.Transcript();
  const auto resume = z.Next(0, "resume", third);
  ASSERT_TRUE(resume) << s.Transcript();
  const auto retuned = z.Next(*resume, "tune", third);
  ASSERT_TRUE(retuned) << s.Transcript();
  EXPECT_TRUE(z.Next(*retuned, "player-state", "PLAYING")) << s.Transcript();
  EXPECT_TRUE(z.Next(*retuned, "title", std::string("Rings") + kDash + "Velmora"))
      << s.Transcript();
  ASSERT_TRUE(EndsCleanly(s));

  // Turned off in the configuration: nothing plays. A key is the mark that
  // the start is over (a resume comes as the channels are read).
  std::filesystem::create_directories(s.home().Path("config/velmora"));
  std::ofstream(s.home().Path("config/velmora/velmora.conf")) << "resume=no\n";
  ASSERT_TRUE(s.Start()) << s.Failure() << "\n" << s.Transcript();
  ASSERT_TRUE(z.Next(0, "channels", "6")) << s.Transcript();
  z.Keys({"m"});
  ASSERT_TRUE(z.Next(0, "key", "mute")) << s.Transcript();
  EXPECT_EQ(z.ValuesSince(0, "resume"), std::vector<std::string>{}) << s.Transcript();
  EXPECT_EQ(z.ValuesSince(0, "tune"), std::vector<std::string>{}) << s.Transcript();
}

TEST(TheLastChannel, ADamagedStateFileIsReportedOnceAndWrittenWholeAgain) {
  SessionOptions options;
  options.channelListPath = "/tv/channels.m3u";
  Zapping z(options);
  PlayerSession& s = z.s();
  const std::string file = s.home().Path("state") + "/velmora/state";
  std::filesystem::create_directories(s.home().Path("state") + "/velmora");
  std::string garbage;
  for (int i = 0; i < 600; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  std::ofstream(file, std::ios::binary) << garbage;

  ASSERT_TRUE(s.Start()) << s.Failure() << "\n" << s.Transcript();
  ASSERT_TRUE(z.Next(0, "channels", "6")) << s.Transcript();
  const size_t mark = z.Mark();
  z.Keys({"Next"});
  const std::string first = s.server().Url(kClips[0]);
  const auto tune = z.Next(mark, "tune", first);
  ASSERT_TRUE(tune) << s.Transcript();
  ASSERT_TRUE(z.Next(*tune, "player-state", "PLAYING")) << s.Transcript();
  EXPECT_EQ(z.ValuesSince(0, "resume"), std::vector<std::string>{});

  // Written whole again: a key file with the program's group and the channel.
  const std::string state = ReadFile(file);
  EXPECT_TRUE(KeyFileHolds(state, first)) << state;
  ASSERT_TRUE(EndsCleanly(s));
  const std::string transcript = s.Transcript();
  EXPECT_EQ(Occurrences(transcript, "velmora: the state file " + file + " is damaged ("), 1u)
      << transcript;
  EXPECT_EQ(Occurrences(transcript, "); starting afresh\n"), 1u) << transcript;
}

// ---- The audio key on a channel in two languages ----

TEST(TheAudioKey, SwitchesToTheOtherLanguageAndBack) {
  SessionOptions options;
  options.channelListPath = "/tv/channels.m3u";
  Zapping z(options);
  PlayerSession& s = z.s();
  ASSERT_TRUE(s.Start()) << s.Failure() << "\n" << s.Transcript();
  z.Keys({"6", "Return"});
  const auto tune = z.Next(0, "tune", s.server().Url(kClips[5]));
  ASSERT_TRUE(tune) << s.Transcript();
  const auto picture = z.Next(*tune, "player-picture");
  ASSERT_TRUE(picture) << s.Transcript();
  for (const char* note : {"Audio: French, Fran\u00e7ais", "Audio: English"}) {
    const size_t mark = z.Mark();
    z.Keys({"a"});
    EXPECT_TRUE(z.Next(mark, "note", note, 5s)) << s.Transcript();
  }
}

}  // namespace
}  // namespace guitest
