// The player window end to end: the real program under Xvfb with its web view,
// media player and logo, driven with real pointer input.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/gui/player_session.h"

namespace guitest {
namespace {

using namespace std::chrono_literals;

class PlayerWindowTest : public ::testing::Test {
 protected:
  void StartPlayer(SessionOptions options = {}) {
    session_ = std::make_unique<PlayerSession>(std::move(options));
    ASSERT_TRUE(session_->Start()) << session_->Failure() << "\n" << session_->Transcript();
  }
  PlayerSession& s() { return *session_; }

  // The centre of channel n (from 1) of the demo channel list: a 37-pixel
  // heading, then 29-pixel rows.
  static int ChannelY(int n) { return kWebView.y + 37 + 29 * (n - 1) + 14; }

  std::unique_ptr<PlayerSession> session_;
};

TEST_F(PlayerWindowTest, ClickingAChannelLinkPlaysItsAddressWithoutASecondWindow) {
  StartPlayer();
  const std::string link = s().server().Url("/clips/channel1.webm");

  s().PointAt(kWebView.x + 60, ChannelY(1));
  EXPECT_EQ(s().Await("status-text", 15000, link), link) << s().Transcript();
  s().display().Click();

  // The hovered address goes to the player, the new window is cancelled.
  EXPECT_EQ(s().Await("new-window", 15000), link) << s().Transcript();
  EXPECT_TRUE(s().Await("player-state", 30000, "PLAYING")) << s().Transcript();
  EXPECT_EQ(s().display().VisibleTopLevelCount(), 1);

  // Leaving the link reports an empty status text.
  s().PointAt(kWebView.x + 60, kWebView.y + 400);
  EXPECT_TRUE(s().Await("status-text", 15000, "")) << s().Transcript();
}

TEST_F(PlayerWindowTest, NewWindowBeforeAnyStatusTextHandsAnEmptyAddressAndIsCancelled) {
  SessionOptions options;
  options.channelListPath = "/test/popup.html";
  StartPlayer(options);
  EXPECT_EQ(s().Await("new-window", 15000), "") << s().Transcript();
  EXPECT_TRUE(s().Await("player-state", 10000, "STOPPED")) << s().Transcript();
  const std::string noAddress = "No channel address: the channel link handed over was empty.";
  EXPECT_EQ(s().Await("player-message", 5000, noAddress), noAddress) << s().Transcript();
  // Nothing else comes of it: no second window, no status text, nothing plays.
  auto nothingMore = [&] {
    for (const auto& line : s().player().Lines()) {
      if (line.find("velmora-status: status-text") != std::string::npos ||
          line.find("player-state PLAYING") != std::string::npos) {
        return false;
      }
    }
    return s().display().VisibleTopLevelCount() == 1;
  };
  EXPECT_TRUE(Holds(nothingMore, 500ms, kXPoll)) << s().Transcript();
  EXPECT_EQ(s().display().VisibleTopLevelCount(), 1);
  for (const auto& line : s().player().Lines()) {
    EXPECT_EQ(line.find("velmora-status: status-text"), std::string::npos) << line;
    EXPECT_EQ(line.find("player-state PLAYING"), std::string::npos) << line;
  }
}

TEST_F(PlayerWindowTest, APageMadeNewWindowHandsOverTheLastStatusTextNotItsOwnAddress) {
  SessionOptions options;
  options.channelListPath = "/test/hover-opens.html";
  StartPlayer(options);
  const std::string hovered = s().server().Url("/clips/channel3.webm");
  s().PointAt(kWebView.x + 30, ChannelY(1));
  EXPECT_EQ(s().Await("status-text", 15000, hovered), hovered) << s().Transcript();
  // The page asks for channel4 by script; the player gets the text last shown.
  EXPECT_EQ(s().Await("new-window", 15000), hovered) << s().Transcript();
  EXPECT_TRUE(s().Await("player-state", 30000, "PLAYING")) << s().Transcript();
  EXPECT_EQ(s().display().VisibleTopLevelCount(), 1);
}

TEST_F(PlayerWindowTest, AFailedChannelShowsAMessageInThePlayerArea) {
  SessionOptions options;
  options.channelListPath = "/test/broken.html";
  StartPlayer(options);
  const WindowGeometry g = s().Geometry();
  // The band of the picture between the logo's rectangle and the hint label,
  // where the last line of a message sits (the label's glyphs reach one row above it).
  auto lit = [&](const Screenshot& shot) {
    int n = 0;
    for (int y = g.y + kAniGif.y + kAniGif.h + 1; y < g.y + 511; ++y) {
      for (int x = g.x + 12; x < g.x + 600; ++x) n += (shot.At(x, y) & 0xF0F0F0) != 0 ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(lit(s().display().Capture()), 0) << "an empty player is black there";
  s().PointAt(kWebView.x + 30, ChannelY(1));
  ASSERT_TRUE(s().Await("status-text", 15000)) << s().Transcript();
  s().display().Click();
  EXPECT_TRUE(s().Await("player-state", 30000, "ERROR")) << s().Transcript();
  // "Connecting to 127.0.0.1…" came first; the failure says why.
  EXPECT_TRUE(s().Await("player-message", 1000,
                        "Cannot play " + s().server().Url("/clips/missing.webm") +
                            ": it is not on the server (HTTP 404 Not Found)."))
      << s().Transcript();
  s().display().MouseMove(1, 1);
  const Screenshot shown =
      s().display().CaptureUntil([&](const Screenshot& x) { return lit(x) > 20; });
  EXPECT_GT(lit(shown), 20) << "the message is in view";
  EXPECT_TRUE(s().player().Running());
}

TEST_F(PlayerWindowTest, TheLoadSequenceSwitchesThePlayersContextMenuOff) {
  StartPlayer();
  // A right click on the visible part of the player shows no menu window.
  s().PointAt(200, 515);
  s().display().Tool({"xdotool", "click", "3"});
  EXPECT_TRUE(Holds([&] { return s().display().VisibleTopLevelCount() == 1; }, 500ms, kXPoll));
  EXPECT_EQ(s().display().VisibleTopLevelCount(), 1);
}

TEST_F(PlayerWindowTest, DoubleClickOnThePlayerTogglesFullScreenAndEscapeLeavesIt) {
  StartPlayer();
  s().PointAt(200, 515);
  s().display().Tool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
  const std::optional<std::string> full = s().display().AwaitWindow("Velmora full screen");
  ASSERT_TRUE(full) << s().Transcript();
  EXPECT_TRUE(CoversTheScreen(s().display(), *full));
  s().display().Key(*full, "Escape");
  EXPECT_TRUE(s().display().AwaitNoWindow("Velmora full screen"));
  EXPECT_FALSE(s().display().FindWindow("Velmora full screen"));
  EXPECT_EQ(s().display().VisibleTopLevelCount(), 1);
}

TEST_F(PlayerWindowTest, WindowHasTheStoredCaptionAndIconAndNoFrame) {
  StartPlayer();
  const std::string props = s().display().Tool(
      {"xprop", "-id", s().window(), "WM_NAME", "_MOTIF_WM_HINTS", "_NET_WM_ICON"});
  EXPECT_NE(props.find("WM_NAME(STRING) = \"Velmora\""), std::string::npos) << props;
  // Decorations asked for: none (flags 2 = decorations given, value 0).
  EXPECT_NE(props.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0"), std::string::npos);
  EXPECT_NE(props.find("Icon (32 x 32)"), std::string::npos);
}

TEST_F(PlayerWindowTest, WindowIsShaped811By576WithRoundedCorners) {
  StartPlayer();
  EXPECT_EQ(s().Await("region", 1000), "811x576");
  const WindowGeometry g = s().Geometry();
  ASSERT_EQ(g.width, kWindowWidth);
  ASSERT_EQ(g.height, kWindowHeight);
  const Screenshot shot = s().display().Capture();
  ASSERT_GT(shot.width, 0) << "no screenshot";
  constexpr uint32_t kRoot = 0x000000;  // the server's black root window
  const int r = g.x + kWindowWidth - 1, b = g.y + kWindowHeight - 1;
  struct Corner {
    int x, y, dx, dy;  // the corner pixel and the direction into the window
  };
  for (const Corner& c : {Corner{g.x, g.y, 1, 1}, Corner{r, g.y, -1, 1}, Corner{g.x, b, 1, -1},
                          Corner{r, b, -1, -1}}) {
    SCOPED_TRACE("corner at " + std::to_string(c.x) + "," + std::to_string(c.y));
    // Cut away: the corner pixel and its neighbours along both edges.
    EXPECT_EQ(shot.At(c.x, c.y), kRoot);
    EXPECT_EQ(shot.At(c.x + c.dx, c.y), kRoot);
    EXPECT_EQ(shot.At(c.x, c.y + c.dy), kRoot);
    EXPECT_EQ(shot.At(c.x + 2 * c.dx, c.y), kRoot);
    // Kept: one step in along the diagonal, and the edges past the rounding.
    EXPECT_NE(shot.At(c.x + c.dx, c.y + c.dy), kRoot);
    EXPECT_NE(shot.At(c.x + 5 * c.dx, c.y), kRoot);
    EXPECT_NE(shot.At(c.x, c.y + 5 * c.dy), kRoot);
  }
  // The shape ends exactly at 811 x 576: the last column and row are the window's.
  EXPECT_NE(shot.At(r, g.y + 300), kRoot);
  EXPECT_EQ(shot.At(r + 1, g.y + 300), kRoot);
  EXPECT_NE(shot.At(g.x + 400, b), kRoot);
  EXPECT_EQ(shot.At(g.x + 400, b + 1), kRoot);
}

TEST_F(PlayerWindowTest, PointerMotionOverTheSkinSendsTheCaptionMessageAndDragMovesTheWindow) {
  StartPlayer();
  const WindowGeometry before = s().Geometry();
  // The window stands moved by (dx, dy) from where it was.
  auto movedBy = [&](int dx, int dy) {
    const WindowGeometry now = s().Geometry();
    return now.x - before.x == dx && now.y - before.y == dy;
  };
  // A caption message after the first `from` lines.
  auto captionMessageAfter = [&](size_t from) {
    const auto& lines = s().player().Lines();
    for (size_t i = from; i < lines.size(); ++i) {
      if (lines[i].find("velmora-status: caption-message") != std::string::npos) return true;
    }
    return false;
  };
  // Motion without a button: the caption message is sent, the window stays.
  s().PointAt(400, 20);
  s().PointAt(420, 22);
  EXPECT_TRUE(s().Await("caption-message", 10000)) << s().Transcript();
  EXPECT_TRUE(Holds([&] { return movedBy(0, 0); }, 300ms, kXPoll));
  const WindowGeometry still = s().Geometry();
  EXPECT_EQ(still.x, before.x);
  EXPECT_EQ(still.y, before.y);

  // With the left button held the window follows the pointer from where the
  // move began (the first motion after the press, which sends the caption
  // message that begins it) to where the button is released.
  const int x0 = before.x + 420, y0 = before.y + 22;
  const size_t pressed = s().player().Lines().size();
  s().display().MouseDown();
  s().display().MouseMove(x0 + 5, y0 + 5);
  EXPECT_TRUE(Eventually([&] { return captionMessageAfter(pressed); })) << s().Transcript();
  s().display().MouseMove(x0 + 45, y0 + 30);
  EXPECT_TRUE(Eventually([&] { return movedBy(40, 25); }, 10s, kXPoll)) << s().Transcript();
  s().display().MouseMove(x0 + 85, y0 + 55);
  EXPECT_TRUE(Eventually([&] { return movedBy(80, 50); }, 10s, kXPoll)) << s().Transcript();
  s().display().MouseUp();
  EXPECT_TRUE(Holds([&] { return movedBy(80, 50); }, 300ms, kXPoll)) << "released, it stays";
  const WindowGeometry after = s().Geometry();
  EXPECT_EQ(after.x - before.x, 80) << s().Transcript();
  EXPECT_EQ(after.y - before.y, 50) << s().Transcript();

  // Over another control (the web view) nothing is sent.
  const size_t sent = s().player().Lines().size();
  s().PointAt(kWebView.x + 100, kWebView.y + 450);
  s().PointAt(kWebView.x + 110, kWebView.y + 460);
  EXPECT_TRUE(Holds([&] { return !captionMessageAfter(sent); }, 300ms));
  const auto& lines = s().player().Lines();
  for (size_t i = sent; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].find("caption-message"), std::string::npos) << lines[i];
  }
}

TEST_F(PlayerWindowTest, CloseAreaEndsTheProcessAtOnce) {
  StartPlayer();
  s().PointAt(kCloseArea.x + kCloseArea.w / 2, kCloseArea.y + kCloseArea.h / 2);
  s().display().Click();
  const auto code = s().player().Wait(5000);
  ASSERT_TRUE(code) << "still running\n" << s().Transcript();
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(s().Await("end", 100));
}

TEST_F(PlayerWindowTest, AskedToEndTheProgramClosesCleanly) {
  StartPlayer();
  ASSERT_TRUE(s().Await("first-logo-frame", 10000)) << s().Transcript();
  s().player().Signal(SIGTERM);
  const auto code = s().player().Wait(15000);
  ASSERT_TRUE(code) << "still running\n" << s().Transcript();
  // In a sanitizer build this includes the leak check of the program's own memory.
  EXPECT_EQ(*code, 0) << s().Transcript();
}

TEST_F(PlayerWindowTest, MinimiseAreaIconifiesTheWindowUnderAWindowManager) {
  SessionOptions options;
  options.windowManager = true;
  StartPlayer(options);
  EXPECT_EQ(s().display().WmState(s().window()), "Normal");
  s().PointAt(kMinimiseArea.x + kMinimiseArea.w / 2, kMinimiseArea.y + kMinimiseArea.h / 2);
  s().display().Click();
  EXPECT_EQ(s().Await("window-state", 10000), "minimized") << s().Transcript();
  EXPECT_EQ(s().display().WmState(s().window()), "Iconic");
  EXPECT_TRUE(s().player().Running());
}

TEST_F(PlayerWindowTest, LogoAnimatesInsideItsRectangleOnly) {
  StartPlayer();
  ASSERT_TRUE(s().Await("first-logo-frame", 10000)) << s().Transcript();
  const WindowGeometry g = s().Geometry();
  auto inside = [&](int x, int y) {
    return x >= g.x + kAniGif.x && x < g.x + kAniGif.x + kAniGif.w && y >= g.y + kAniGif.y &&
           y < g.y + kAniGif.y + kAniGif.h;
  };
  // Whether two screenshots differ inside the logo's rectangle, or outside it.
  auto differ = [&](const Screenshot& a, const Screenshot& b, bool within) {
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        if (inside(x, y) == within && a.At(x, y) != b.At(x, y)) return true;
      }
    }
    return false;
  };
  // The channel list has settled once two screenshots in a row agree outside the logo.
  Screenshot previous = s().display().Capture();
  ASSERT_GT(previous.width, 0) << "no screenshot";
  s().display().CaptureUntil([&](const Screenshot& shot) {
    const bool settled = shot.width > 0 && !differ(previous, shot, false);
    previous = shot;
    return settled;
  });
  // Then three more, each taken once the logo has moved on to another frame.
  std::vector<Screenshot> shots{previous};
  for (int i = 1; i < 4; ++i) {
    shots.push_back(s().display().CaptureUntil([&](const Screenshot& shot) {
      return shot.width > 0 && differ(shots.back(), shot, true);
    }));
    ASSERT_GT(shots.back().width, 0) << "no screenshot";
  }
  int changedInside = 0, changedOutside = 0;
  for (size_t i = 1; i < shots.size(); ++i) {
    for (int y = 0; y < shots[0].height; ++y) {
      for (int x = 0; x < shots[0].width; ++x) {
        if (shots[i].At(x, y) == shots[i - 1].At(x, y)) continue;
        (inside(x, y) ? changedInside : changedOutside)++;
      }
    }
  }
  EXPECT_GT(changedInside, 0) << "the logo did not change";
  EXPECT_EQ(changedOutside, 0);
}

TEST_F(PlayerWindowTest, ARunWithAFreshHomeWritesOnlyItsStateFile) {
  StartPlayer();
  ASSERT_TRUE(s().Await("first-logo-frame", 10000)) << s().Transcript();
  // Play a channel too, so that the media side has had its chance to write.
  s().PointAt(kWebView.x + 60, ChannelY(2));
  ASSERT_TRUE(s().Await("status-text", 15000)) << s().Transcript();
  s().display().Click();
  ASSERT_TRUE(s().Await("player-state", 30000, "PLAYING")) << s().Transcript();
  s().PointAt(kCloseArea.x + 10, kCloseArea.y + 10);
  s().display().Click();
  ASSERT_TRUE(s().player().Wait(5000));
  // WebKit's helper processes end once the program is gone.
  ASSERT_TRUE(s().player().WaitForGroupToEnd(15000)) << "helper processes still run";

  // What system libraries may leave, and why it is no file of the program's:
  // GStreamer keeps its plugin registry in the cache folder, and WebKit's
  // sandbox notes each helper process in the runtime folder, which lives in
  // memory and goes with the session.
  // The program's own one file is the viewer's state, which now names the channel.
  const std::regex allowed(
      "cache/gstreamer-1\\.0/registry\\.[a-z0-9_]+\\.bin"
      "|runtime/\\.flatpak/webkit-[0-9]+-[0-9]+/bwrapinfo\\.json"
      "|state/velmora/state");
  std::string listing;
  for (const std::string& file : s().home().Files()) {
    listing += "  " + file + "\n";
    EXPECT_TRUE(std::regex_match(file, allowed)) << "unexpected file " << file;
  }
  std::printf("files after the run:\n%s", listing.empty() ? "  (none)\n" : listing.c_str());
  std::ifstream state(s().home().Path("state/velmora/state"));
  const std::string text((std::istreambuf_iterator<char>(state)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(s().server().Url("/clips/channel2.webm")), std::string::npos) << text;
  EXPECT_LT(text.size(), 8192u);
}

}  // namespace
}  // namespace guitest
