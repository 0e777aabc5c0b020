// The channel list end to end: the real player under Xvfb reading a playlist,
// a hostile one, and a list that is unreachable until its server comes up.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/gui/player_session.h"
#include "tests/support/loopback_port.h"

namespace guitest {
namespace {

// Rows of the generated channel page, from the top of the web view: the
// 37-pixel title, 25-pixel group headings, 29-pixel channel rows.
constexpr int kTitle = 37, kHeading = 25, kRow = 29;

class ChannelListTest : public ::testing::Test {
 protected:
  void StartPlayer(SessionOptions options) {
    session_ = std::make_unique<PlayerSession>(std::move(options));
    ASSERT_TRUE(session_->Start()) << session_->Failure() << "\n" << session_->Transcript();
  }
  PlayerSession& s() { return *session_; }
  // Points at the row whose centre is y pixels below the web view's top.
  void PointAtRow(int y) { s().PointAt(kWebView.x + 60, kWebView.y + y); }
  // Has the player report, on each page it loads, how often each text shows.
  static void CountTexts(SessionOptions& options, const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& t : texts) joined += t + "\n";
    options.environment.emplace_back("VELMORA_TEST_PAGE_TEXTS", joined);
  }
  // The next count reported for text; nothing when none comes.
  std::optional<unsigned> CountOnPage(const std::string& text) {
    const std::string head = "velmora-status: page-text-count ";
    auto line = s().player().WaitForLine(
        [&](const std::string& l) {
          if (l.rfind(head, 0) != 0) return false;
          const auto space = l.find(' ', head.size());
          return space != std::string::npos && l.substr(space + 1) == text;
        },
        15000);
    if (!line) return std::nullopt;
    return static_cast<unsigned>(std::stoul(line->substr(head.size())));
  }
  bool SawLine(const std::string& part) {
    for (const auto& line : s().player().Lines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::unique_ptr<PlayerSession> session_;
};

TEST_F(ChannelListTest, APlaylistShowsAsAChannelPageAndAClickPlaysTheEntry) {
  SessionOptions options;
  options.channelListPath = "/tv/channels.m3u";
  const std::vector<std::string> shown = {"Test patterns",
                                          "01Test Card",
                                          "Moving pictures",
                                          "02Bouncing Ball",
                                          "03Rings",
                                          "04Pinwheel",
                                          "Live channels",
                                          "05Live: Orange Ball",
                                          "Audio and subtitles",
                                          "06Two Languages"};
  CountTexts(options, shown);
  StartPlayer(options);
  EXPECT_EQ(s().Await("channel-list-playlist", 1000), "6") << s().Transcript();
  // Groups, numbers and names, as text on the page.
  for (const std::string& text : shown) EXPECT_EQ(CountOnPage(text), 1u) << text;

  // The second entry, under the second heading; its relative address resolved.
  const std::string link = s().server().Url("/clips/channel2.webm");
  PointAtRow(kTitle + kHeading + kRow + kHeading + kRow / 2);
  EXPECT_EQ(s().Await("status-text", 15000, link), link) << s().Transcript();
  s().display().Click();
  EXPECT_EQ(s().Await("new-window", 15000), link) << s().Transcript();
  EXPECT_TRUE(s().Await("player-state", 30000, "PLAYING")) << s().Transcript();
  EXPECT_EQ(s().display().VisibleTopLevelCount(), 1);

  // Asked to end, it releases what the channel page took (a sanitizer build
  // checks for leaks then).
  s().player().Signal(SIGTERM);
  const auto code = s().player().Wait(15000);
  ASSERT_TRUE(code) << "still running\n" << s().Transcript();
  EXPECT_EQ(*code, 0) << s().Transcript();
}

TEST_F(ChannelListTest, PlaylistTextThatLooksLikeMarkupShowsAsTextAndNothingRuns) {
  SessionOptions options;
  options.channelListPath = "/test/hostile.m3u";
  const std::vector<std::string> shown = {
      "<script>document.title='ran';window.open('/clips/channel4.webm')</script>Evil",
      "<img src=x onerror=\"window.open('/clips/channel4.webm')\">Picture", "<i>Tricks</i>",
      "not an address"};
  CountTexts(options, shown);
  StartPlayer(options);
  // Each piece of would-be markup shows as text, once.
  for (const std::string& text : shown) EXPECT_EQ(CountOnPage(text), 1u) << text;
  // Had any of it run, the page would have asked for a new window while loading.
  EXPECT_FALSE(SawLine("velmora-status: new-window")) << s().Transcript();

  // The entry itself still works: its link is the playlist's address for it.
  const std::string link = s().server().Url("/clips/channel1.webm");
  PointAtRow(kTitle + kHeading + kRow / 2);
  EXPECT_EQ(s().Await("status-text", 15000, link), link) << s().Transcript();
  s().display().Click();
  EXPECT_EQ(s().Await("new-window", 15000), link) << s().Transcript();
  EXPECT_TRUE(s().Await("player-state", 30000, "PLAYING")) << s().Transcript();
}

TEST_F(ChannelListTest, AListThatCannotBeLoadedSaysWhatFailedAndWhere) {
  struct Case {
    const char* label;
    std::string path;  // on the demo server; empty: the address below
    std::string address;
    std::string failure;
  };
  const Case cases[] = {
      {"HTTP error", "/tv/missing.asp", "", "The server answered 404 File not found."},
      {"unknown host", "", "http://no-such-host.invalid/tv/tree.asp",
       "The server's name could not be found ("},
      // It comes, but as something the web view does not show.
      {"no page", "/test/not-a-page.bin", "", "The page could not be shown ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SessionOptions options;
    // The demo server's port is known once it runs: the path is counted, not the address.
    const std::string where = c.path.empty() ? c.address : c.path;
    CountTexts(options, {"The channel list cannot be loaded.", c.failure, where, "F5 to retry",
                         "every 15 seconds"});
    if (c.path.empty()) {
      options.channelListUrl = c.address;
    } else {
      options.channelListPath = c.path;
    }
    StartPlayer(options);
    const auto failed = s().Await("channel-list-failed", 1000);
    ASSERT_TRUE(failed) << s().Transcript();
    EXPECT_EQ(failed->substr(0, c.failure.size()), c.failure);
    for (const std::string& text :
         {std::string("The channel list cannot be loaded."), c.failure, where,
          std::string("F5 to retry"), std::string("every 15 seconds")}) {
      EXPECT_EQ(CountOnPage(text), 1u) << text << "\n" << s().Transcript();
    }
    session_.reset();
  }
}

TEST_F(ChannelListTest, TheChannelListRecoversByItselfOnceItsServerComesUp) {
  const int port = testsupport::UnusedLoopbackPort();
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/tv/tree.asp";
  SessionOptions options;
  options.channelListUrl = address;
  options.environment = {{"VELMORA_CHANNEL_LIST_RETRY_MS", "1000"}};
  CountTexts(options, {address, "every 1 second."});
  StartPlayer(options);
  EXPECT_EQ(s().Await("channel-list-failed", 1000), "The server refused the connection.");
  EXPECT_EQ(CountOnPage(address), 1u) << s().Transcript();
  EXPECT_EQ(CountOnPage("every 1 second."), 1u);
  // It keeps trying while nothing listens.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(s().Await("channel-list-retry", 15000), address) << s().Transcript();
    ASSERT_TRUE(s().Await("channel-list-failed", 15000)) << s().Transcript();
  }

  testsupport::DemoServer late(WebRoot(), port);
  ASSERT_TRUE(late.Alive());
  EXPECT_EQ(s().Await("document", 30000, address), address) << s().Transcript();
  // The page is the real channel list: hovering a channel names its address.
  const std::string link = late.Url("/clips/channel1.webm");
  s().PointAt(kWebView.x + 60, kWebView.y + kTitle + kRow / 2);
  EXPECT_EQ(s().Await("status-text", 15000, link), link) << s().Transcript();
}

}  // namespace
}  // namespace guitest
