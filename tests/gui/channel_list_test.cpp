// The channel list end to end: the real player under Xvfb reading a playlist,
// a hostile one, and a list that is unreachable until its server comes up.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "tests/gui/player_session.h"

namespace guitest {
namespace {

// Rows of the generated channel page, from the top of the web view: the
// 37-pixel title, 25-pixel group headings, 29-pixel channel rows.
constexpr int kTitle = 37, kHeading = 25, kRow = 29;

// A port of 127.0.0.1 where nothing listens (yet).
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

class ChannelListTest : public ::testing::Test {
 protected:
  void StartPlayer(SessionOptions options) {
    session_ = std::make_unique<PlayerSession>(std::move(options));
    ASSERT_TRUE(session_->Start()) << session_->Failure() << "\n" << session_->Transcript();
  }
  PlayerSession& s() { return *session_; }
  // Points at the row whose centre is y pixels below the web view's top.
  void PointAtRow(int y) { s().PointAt(kWebView.x + 60, kWebView.y + y); }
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
  StartPlayer(options);
  EXPECT_EQ(s().Await("channel-list-playlist", 1000), "4") << s().Transcript();
  const auto text = s().Await("page-text", 15000);
  ASSERT_TRUE(text) << s().Transcript();
  // Groups, numbers and names, in the playlist's order.
  EXPECT_NE(text->find("TEST PATTERNS 01Test Card MOVING PICTURES 02Bouncing Ball 03Rings "
                       "04Pinwheel"),
            std::string::npos)
      << *text;

  // The second entry, under the second heading; its relative address resolved.
  const std::string link = s().server().Url("/clips/channel2.webm");
  PointAtRow(kTitle + kHeading + kRow + kHeading + kRow / 2);
  EXPECT_EQ(s().Await("status-text", 15000, link), link) << s().Transcript();
  s().display().Click();
  EXPECT_EQ(s().Await("new-window", 15000), link) << s().Transcript();
  EXPECT_TRUE(s().Await("player-state", 30000, "PLAYING")) << s().Transcript();
  EXPECT_EQ(s().display().VisibleTopLevelCount(), 1);
}

TEST_F(ChannelListTest, PlaylistTextThatLooksLikeMarkupShowsAsTextAndNothingRuns) {
  SessionOptions options;
  options.channelListPath = "/test/hostile.m3u";
  StartPlayer(options);
  const auto text = s().Await("page-text", 15000);
  ASSERT_TRUE(text) << s().Transcript();
  EXPECT_NE(text->find("<script>document.title='ran';window.open('/clips/channel4.webm')"
                       "</script>Evil"),
            std::string::npos)
      << *text;
  EXPECT_NE(text->find("<img src=x onerror=\"window.open('/clips/channel4.webm')\">Picture"),
            std::string::npos)
      << *text;
  EXPECT_NE(text->find("<I>TRICKS</I>"), std::string::npos) << *text;
  EXPECT_NE(text->find("Script address not an address"), std::string::npos) << *text;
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
    if (c.path.empty()) {
      options.channelListUrl = c.address;
    } else {
      options.channelListPath = c.path;
    }
    StartPlayer(options);
    const std::string address = c.path.empty() ? c.address : s().server().Url(c.path);
    const auto failed = s().Await("channel-list-failed", 1000);
    ASSERT_TRUE(failed) << s().Transcript();
    EXPECT_EQ(failed->substr(0, c.failure.size()), c.failure);
    const auto text = s().Await("page-text", 15000);
    ASSERT_TRUE(text) << s().Transcript();
    EXPECT_NE(text->find("The channel list cannot be loaded."), std::string::npos) << *text;
    EXPECT_NE(text->find(c.failure), std::string::npos) << *text;
    EXPECT_NE(text->find(address), std::string::npos) << *text;
    EXPECT_NE(text->find("F5 to retry"), std::string::npos) << *text;
    EXPECT_NE(text->find("every 15 seconds"), std::string::npos) << *text;
    session_.reset();
  }
}

TEST_F(ChannelListTest, TheChannelListRecoversByItselfOnceItsServerComesUp) {
  const int port = FreePort();
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/tv/tree.asp";
  SessionOptions options;
  options.channelListUrl = address;
  options.environment = {{"VELMORA_CHANNEL_LIST_RETRY_MS", "1000"}};
  StartPlayer(options);
  EXPECT_EQ(s().Await("channel-list-failed", 1000), "The server refused the connection.");
  const auto text = s().Await("page-text", 15000);
  ASSERT_TRUE(text) << s().Transcript();
  EXPECT_NE(text->find(address), std::string::npos) << *text;
  EXPECT_NE(text->find("every 1 second."), std::string::npos) << *text;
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
