// Watching channels in the real window: a live HLS channel from the demo
// server, and the messages a person reads when a channel cannot be played.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/gui/player_session.h"
#include "tests/support/local_http_server.h"

namespace guitest {
namespace {

// The channel list is a page with one link to `address`.
SessionOptions OneLinkTo(const std::string& address) {
  SessionOptions options;
  gchar* escaped = g_uri_escape_string(address.c_str(), nullptr, FALSE);
  options.channelListPath = std::string("/test/link.html?to=") + escaped;
  g_free(escaped);
  return options;
}

// Points at the page's one link and clicks it; the address it handed over.
std::string ClickTheChannel(PlayerSession& s) {
  s.PointAt(kWebView.x + 40, kWebView.y + 37 + 14);
  auto shown = s.Await("status-text", 15000);
  if (!shown || shown->empty()) return {};
  s.display().Click();
  return s.Await("new-window", 15000).value_or("");
}

TEST(PlayerChannels, ALiveHlsChannelPlaysAndShowsLiveInPlaceOfTheTime) {
  PlayerSession s(OneLinkTo("/clips/live/live.m3u8"));
  ASSERT_TRUE(s.Start()) << s.Failure() << "\n" << s.Transcript();
  const std::string address = s.server().Url("/clips/live/live.m3u8");
  ASSERT_EQ(ClickTheChannel(s), address) << s.Transcript();
  EXPECT_TRUE(s.Await("player-state", 30000, "PLAYING")) << s.Transcript();
  EXPECT_EQ(s.Await("player-live", 10000), address) << s.Transcript();
  // Where the stream ran ahead of what had arrived (mostly, not always: it
  // depends on how fast the segments come), the bar said how far its buffer had
  // filled, and the picture went on once it was full.
  bool buffered = false;
  for (const auto& line : s.player().Lines()) {
    buffered = buffered || line.rfind("velmora-status: player-buffering ", 0) == 0;
  }
  if (buffered) {
    ASSERT_TRUE(s.Await("player-buffering", 20000, "100")) << s.Transcript();
    auto lastState = [&] {
      std::string state;
      for (const auto& line : s.player().Lines()) {
        if (line.rfind("velmora-status: player-state ", 0) == 0) state = line.substr(29);
      }
      return state;
    };
    if (lastState() != "PLAYING") s.Await("player-state", 20000, "PLAYING");
    EXPECT_EQ(lastState(), "PLAYING") << "playing on once the buffer is full\n" << s.Transcript();
  }
  for (const auto& line : s.player().Lines()) {
    EXPECT_EQ(line.find("player-state ERROR"), std::string::npos) << line;
  }
}

TEST(PlayerChannels, AChannelThatCannotBeReachedSaysWhyWithItsAddress) {
  struct Case {
    const char* name;
    std::string address;  // empty: the demo server's missing clip
    std::string reason;
  };
  const Case cases[] = {
      {"not found", "", "it is not on the server (HTTP 404 Not Found)."},
      {"refused", testsupport::LocalHttpServer::RefusedUrl(),
       "cannot connect: the server 127.0.0.1 refused the connection."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerSession s(OneLinkTo(c.address.empty() ? "/clips/missing.webm" : c.address));
    ASSERT_TRUE(s.Start()) << s.Failure() << "\n" << s.Transcript();
    const std::string address =
        c.address.empty() ? s.server().Url("/clips/missing.webm") : c.address;
    ASSERT_EQ(ClickTheChannel(s), address) << s.Transcript();
    EXPECT_TRUE(s.Await("player-state", 30000, "ERROR")) << s.Transcript();
    const std::string expected = "Cannot play " + address + ": " + c.reason;
    EXPECT_EQ(s.Await("player-message", 20000, expected), expected) << s.Transcript();
    EXPECT_TRUE(s.player().Running());
  }
}

TEST(PlayerChannels, TheEndOfAClipShowsEndedAndPlayStartsItAgain) {
  PlayerSession s(OneLinkTo("/clips/channel2.webm"));
  ASSERT_TRUE(s.Start()) << s.Failure() << "\n" << s.Transcript();
  ASSERT_EQ(ClickTheChannel(s), s.server().Url("/clips/channel2.webm")) << s.Transcript();
  ASSERT_TRUE(s.Await("player-state", 30000, "PLAYING")) << s.Transcript();
  // The test clips last a few seconds.
  ASSERT_TRUE(s.Await("player-state", 60000, "ENDED")) << s.Transcript();
  EXPECT_EQ(s.Await("player-message", 1000, "Ended"), "Ended") << s.Transcript();
  // The bar's first button is Play once the clip has ended.
  s.PointAt(kPlayButton.x, kPlayButton.y);
  s.display().Click();
  EXPECT_TRUE(s.Await("player-state", 30000, "PLAYING")) << s.Transcript();
  EXPECT_TRUE(s.Await("player-state", 60000, "ENDED")) << "played to its end again\n"
                                                       << s.Transcript();
}

}  // namespace
}  // namespace guitest
