// Watching a channel in the real window under Xvfb: the picture shows through
// the logo, the picture's gestures work over the logo, the keys do what the
// control bar's tooltips say, and full screen hides its bar and pointer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "tests/gui/player_session.h"
#include "tests/support/child_process.h"
#include "tests/support/run_command.h"

namespace guitest {
namespace {

using namespace std::chrono_literals;

// The solid clip's colour, 0x00RRGGBB; the clips' size fills the picture exactly.
constexpr uint32_t kSolid = 0xE07020;

// A clip of the test page, made with GStreamer in the served clips folder.
bool MakeClip(const std::string& name, int seconds, const std::vector<std::string>& pattern) {
  const std::string out = WebRoot() + "/clips/" + name;
  if (std::filesystem::exists(out)) return true;
  std::vector<std::string> argv = {"gst-launch-1.0", "-q", "-e", "videotestsrc",
                                   "num-buffers=" + std::to_string(seconds * 25)};
  argv.insert(argv.end(), pattern.begin(), pattern.end());
  for (const char* a : {"!", "video/x-raw,width=320,height=260,framerate=25/1", "!", "vp8enc",
                        "deadline=1", "cpu-used=8", "!", "webmmux", "!", "filesink"}) {
    argv.push_back(a);
  }
  argv.push_back("location=" + out + ".part");
  const auto r = testsupport::RunCommand(argv, testsupport::EnvironmentWith({}), 120000);
  std::error_code failed;
  if (r.exitCode == 0) std::filesystem::rename(out + ".part", out, failed);
  return r.exitCode == 0 && !failed;
}

// Made once per test program: a solid colour, and a ball long enough to seek in.
bool MakeClips() {
  static const bool made =
      MakeClip("solid.webm", 12, {"pattern=solid-color", "foreground-color=0xFFE07020"}) &&
      MakeClip("moving.webm", 60, {"pattern=ball"});
  return made;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// The share of the logo's rectangle (window g) in the solid clip's colour.
double SolidShare(const Screenshot& shot, const testsupport::WindowGeometry& g) {
  int n = 0;
  for (int y = kAniGif.y; y < kAniGif.y + kAniGif.h; ++y) {
    for (int x = kAniGif.x; x < kAniGif.x + kAniGif.w; ++x) {
      n += Near(shot.At(g.x + x, g.y + y), kSolid, 40) ? 1 : 0;
    }
  }
  return static_cast<double>(n) / (kAniGif.w * kAniGif.h);
}

// Places in the window, in pixels: the rows of the test page in the web view.
constexpr int kLinkX = kWebView.x + 40;
int RowY(int row) {
  return kWebView.y + 60 * row + 30;
}
constexpr int kFieldTop = kWebView.y + 180, kFieldY = kFieldTop + 20;
constexpr int kMissingY = kFieldTop + 40 + 30;  // the link after the field, to a missing clip

class WatchingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeClips()) << "the test clips could not be made";
    SessionOptions options;
    options.channelListPath = "/test/watch.html";
    session_ = std::make_unique<PlayerSession>(options);
    ASSERT_TRUE(session_->Start()) << session_->Failure() << "\n" << session_->Transcript();
  }
  PlayerSession& s() { return *session_; }

  // Clicks a link of the test page that hands its address to the player.
  void PlayRow(int row) {
    s().PointAt(kLinkX, RowY(row));
    ASSERT_TRUE(s().Await("status-text", 15000)) << s().Transcript();
    s().display().Click();
    ASSERT_TRUE(s().Await("player-state", 30000, "PLAYING")) << s().Transcript();
    s().PointAt(kLinkX, kWebView.y + 400);  // off the links
  }
  // Gives the window the keyboard and presses a key (xdotool's key name).
  void Key(const std::string& name) { s().display().Key(s().window(), name); }
  Screenshot CaptureUntil(const std::function<bool(const Screenshot&)>& done, int timeoutMs) {
    return s().display().CaptureUntil(done, timeoutMs);
  }
  std::optional<std::string> AwaitFullScreenWindow() {
    return s().display().AwaitWindow("Velmora full screen", 5000);
  }
  bool AwaitNoFullScreenWindow() {
    return s().display().AwaitNoWindow("Velmora full screen", 5000);
  }

  std::unique_ptr<PlayerSession> session_;
};

TEST_F(WatchingTest, AChannelShowsThroughTheLogosRectangle) {
  const testsupport::WindowGeometry g = s().Geometry();
  auto share = [&](const Screenshot& shot) { return SolidShare(shot, g); };
  EXPECT_LT(share(s().display().Capture()), 0.01) << "nothing of the colour before it plays";
  PlayRow(0);
  const Screenshot shot = CaptureUntil([&](const Screenshot& x) { return share(x) >= 0.8; }, 10000);
  EXPECT_GE(share(shot), 0.8) << "the clip's colour inside the logo's rectangle\n"
                              << s().Transcript();
  // The emblem is still there, over the picture, in its corner.
  int emblem = 0;
  for (int y = kAniGif.y + 20; y < kAniGif.y + 130; ++y) {
    for (int x = kAniGif.x + 20; x < kAniGif.x + 200; ++x) {
      emblem += Near(shot.At(g.x + x, g.y + y), kSolid, 40) ? 0 : 1;
    }
  }
  EXPECT_GT(emblem, 180 * 110 / 2) << "the emblem covers its corner";
}

TEST_F(WatchingTest, AChannelThatFailsAfterAnotherShowsNoneOfTheOthersPicture) {
  const testsupport::WindowGeometry g = s().Geometry();
  auto solid = [&](const Screenshot& shot) { return SolidShare(shot, g); };
  PlayRow(0);
  ASSERT_GE(solid(CaptureUntil([&](const Screenshot& x) { return solid(x) >= 0.8; }, 10000)), 0.8);
  s().PointAt(kLinkX, kMissingY);
  ASSERT_TRUE(s().Await("status-text", 15000, s().server().Url("/clips/missing.webm")))
      << s().Transcript();
  s().display().Click();
  ASSERT_TRUE(s().Await("player-state", 30000, "ERROR")) << s().Transcript();
  s().PointAt(kLinkX, kWebView.y + 400);
  // Black under the message: not the last frame of the channel before.
  const Screenshot shot = CaptureUntil([&](const Screenshot& x) { return solid(x) < 0.01; }, 5000);
  EXPECT_LT(solid(shot), 0.01) << s().Transcript();
}

TEST_F(WatchingTest, DoubleClickOnTheLogoGoesFullScreenAndEscapeComesBack) {
  s().PointAt(kAniGif.x + kAniGif.w / 2, kAniGif.y + kAniGif.h / 2);
  s().display().Tool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
  const auto full = AwaitFullScreenWindow();
  ASSERT_TRUE(full) << s().Transcript();
  EXPECT_TRUE(s().Await("full-screen", 5000, "on"));
  EXPECT_TRUE(CoversTheScreen(s().display(), *full));
  s().display().Key(*full, "Escape");
  EXPECT_TRUE(s().Await("full-screen", 5000, "off")) << s().Transcript();
  EXPECT_TRUE(AwaitNoFullScreenWindow());
  EXPECT_EQ(s().display().VisibleTopLevelCount(), 1);
}

TEST_F(WatchingTest, SpacePausesThePictureAndResumesIt) {
  PlayRow(1);
  const testsupport::WindowGeometry g = s().Geometry();
  // Right of and below the emblem, whose animation goes on while paused.
  auto region = [&](const Screenshot& shot) {
    std::vector<uint32_t> out;
    for (int y = kAniGif.y + 160; y < kAniGif.y + kAniGif.h; ++y) {
      for (int x = kAniGif.x; x < kAniGif.x + kAniGif.w; ++x)
        out.push_back(shot.At(g.x + x, g.y + y));
    }
    for (int y = kAniGif.y; y < kAniGif.y + 160; ++y) {
      for (int x = kAniGif.x + 240; x < kAniGif.x + kAniGif.w; ++x) {
        out.push_back(shot.At(g.x + x, g.y + y));
      }
    }
    return out;
  };
  auto now = [&] { return region(s().display().Capture()); };
  // The picture changes from the one given.
  auto movesOnFrom = [&](const std::vector<uint32_t>& picture) {
    return Eventually([&] { return now() != picture; }, 10s, kCapturePoll);
  };
  std::vector<uint32_t> last = now();
  ASSERT_TRUE(movesOnFrom(last)) << "the ball moves while it plays";
  Key("space");
  ASSERT_TRUE(s().Await("player-state", 15000, "PAUSED")) << s().Transcript();
  // A loaded machine may draw the last frame late: the picture comes to stand
  // (two pictures in a row agree, which a moving ball never gives) and stays.
  const bool cameToStand = Eventually(
      [&] {
        std::vector<uint32_t> next = now();
        const bool same = next == last;
        last = std::move(next);
        return same;
      },
      10s, kCapturePoll);
  EXPECT_TRUE(cameToStand && Holds([&] { return now() == last; }, 1s, kCapturePoll))
      << "paused: the picture stands still";
  Key("space");
  ASSERT_TRUE(s().Await("player-state", 15000, "PLAYING")) << s().Transcript();
  EXPECT_TRUE(movesOnFrom(last)) << "playing again";
}

TEST_F(WatchingTest, KeysDoWhatTheControlBarsTooltipsSay) {
  PlayRow(1);
  struct Case {
    const char* key;  // xdotool's name
    const char* event;
    const char* value;  // empty: any
  };
  const Case cases[] = {
      {"m", "mute", "on"},
      {"M", "mute", "off"},
      {"Up", "volume", "55"},
      {"Down", "volume", "50"},
      {"Down", "volume", "45"},
      {"Right", "seek", ""},
      {"Left", "seek", ""},
      {"f", "full-screen", "on"},
      {"Escape", "full-screen", "off"},
      {"Return", "full-screen", "on"},
      {"F", "full-screen", "off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    if (auto full = s().display().FindWindow("Velmora full screen")) {
      s().display().Key(*full, c.key);
    } else {
      Key(c.key);
    }
    const std::optional<std::string> value =
        *c.value != '\0' ? std::optional<std::string>(c.value) : std::nullopt;
    EXPECT_TRUE(s().Await(c.event, 10000, value)) << s().Transcript();
  }
  EXPECT_TRUE(AwaitNoFullScreenWindow());
}

TEST_F(WatchingTest, BackspaceGoesBackAndF5ReloadsTheChannelList) {
  const std::string list = s().server().Url("/test/watch.html");
  const std::string second = s().server().Url("/test/watch-second.html");
  s().PointAt(kLinkX, RowY(2));
  ASSERT_TRUE(s().Await("status-text", 15000, second)) << s().Transcript();
  s().display().Click();
  ASSERT_TRUE(s().Await("document", 15000, second)) << s().Transcript();
  Key("BackSpace");
  EXPECT_TRUE(s().Await("document", 15000, list)) << s().Transcript();
  s().PointAt(kLinkX, kWebView.y + 400);  // the link is under a pointer that moves onto it
  ASSERT_TRUE(s().Await("status-text", 15000, "")) << s().Transcript();
  s().PointAt(kLinkX, RowY(2));
  ASSERT_TRUE(s().Await("status-text", 15000, second)) << s().Transcript();
  s().display().Click();
  ASSERT_TRUE(s().Await("document", 15000, second)) << s().Transcript();
  Key("alt+Left");
  EXPECT_TRUE(s().Await("document", 15000, list)) << s().Transcript();
  Key("F5");
  EXPECT_TRUE(s().Await("key", 5000, "reload"));
  EXPECT_TRUE(s().Await("document", 15000, list)) << s().Transcript();
}

TEST_F(WatchingTest, AFieldOfThePageKeepsItsKeys) {
  PlayRow(1);
  const testsupport::WindowGeometry g = s().Geometry();
  // A field with the focus draws its (blue) focus ring along its edge. The page
  // reports its focus to the window asynchronously, as it draws the ring: the
  // keys wait until the ring shows, and beside the field until it has gone.
  auto focusRing = [&](const Screenshot& shot) {
    const uint32_t p = shot.At(g.x + kLinkX + 50, g.y + kFieldTop + 1);
    return (p & 0xFF) > ((p >> 16) & 0xFF) + 0x40;
  };
  s().PointAt(kLinkX, kFieldY);
  s().display().Click();
  ASSERT_TRUE(focusRing(CaptureUntil(focusRing, 10000))) << "the field has the focus";
  const size_t typed = s().player().Lines().size();
  s().display().Tool({"xdotool", "type", "--delay", "50", "m m"});
  // Clicking beside the field takes the focus off it; the same key is the player's again.
  s().PointAt(kLinkX, kWebView.y + 400);
  s().display().Click();
  auto noFocusRing = [&](const Screenshot& shot) { return shot.width > 0 && !focusRing(shot); };
  ASSERT_TRUE(noFocusRing(CaptureUntil(noFocusRing, 10000))) << "the field lost the focus";
  s().display().Tool({"xdotool", "key", "m"});
  ASSERT_TRUE(s().Await("mute", 10000, "on")) << s().Transcript();
  const auto& lines = s().player().Lines();
  std::vector<std::string> keys;
  for (size_t i = typed; i < lines.size(); ++i) {
    EXPECT_NE(lines[i], "velmora-status: player-state PAUSED") << "the space went into the field";
    if (lines[i].rfind("velmora-status: key", 0) == 0) keys.push_back(lines[i]);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"velmora-status: key mute"}))
      << "only the key pressed off the field";
}

TEST_F(WatchingTest, FullScreenHidesItsBarAndPointerAfterThreeSecondsWithoutMotion) {
  PlayRow(1);
  Key("f");
  const auto full = AwaitFullScreenWindow();
  ASSERT_TRUE(full) << s().Transcript();
  ASSERT_TRUE(s().Await("full-screen", 5000, "on"));
  const int w = testsupport::XvfbDisplay::kWidth, h = testsupport::XvfbDisplay::kHeight;
  // The bar's rows at the bottom of the screen: lit while the bar shows.
  auto barLit = [&](const Screenshot& shot) {
    int n = 0;
    for (int y = h - 30; y < h; ++y) {
      for (int x = 0; x < w; ++x) n += (shot.At(x, y) & 0xE0E0E0) != 0 ? 1 : 0;
    }
    return n;
  };
  s().display().MouseMove(w / 2, h / 2);
  s().display().MouseMove(w / 2 + 10, h / 2 + 10);
  EXPECT_GT(barLit(s().display().Capture()), w) << "the bar shows after motion";
  EXPECT_TRUE(s().Await("full-screen-controls", 8000, "hidden")) << s().Transcript();
  const Screenshot hidden = CaptureUntil([&](const Screenshot& x) { return barLit(x) == 0; }, 2000);
  EXPECT_EQ(barLit(hidden), 0) << "bar gone";
  s().display().MouseMove(w / 2 + 40, h / 2 + 40);
  EXPECT_TRUE(s().Await("full-screen-controls", 5000, "shown")) << s().Transcript();
  EXPECT_GT(barLit(CaptureUntil([&](const Screenshot& x) { return barLit(x) > w; }, 2000)), w);
  Key("Escape");
}

}  // namespace
}  // namespace guitest
