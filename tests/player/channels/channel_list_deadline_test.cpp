// The channel list's fetch has one deadline for all of it, head and body,
// however its bytes trickle in: against a server on 127.0.0.1 that drips its
// answer in real time, with the deadline on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/virtual_clock_loop.h"
#include "player/channels/channel_list_fetch.h"
#include "tests/support/drip_server.h"
#include "tests/support/eventually.h"

namespace player {
namespace {

constexpr uint64_t kDeadlineMs = uint64_t{kChannelListTimeoutSeconds} * 1000;
const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\n";
// A head that never ends, and a body that never ends.
const std::string kStatusLine = "HTTP/1.1 200 OK\r\n";
const std::string kHeaderLine = "X-Drip: x\r\n";
const std::string kEndlessBodyHead = kHead + "Connection: close\r\n\r\n#EXTM3U\n";

class ChannelListDeadlineTest : public ::testing::Test {
 protected:
  void Start(SoupChannelListFetcher& fetcher, const std::string& address) {
    fetcher.Fetch(address, [this](const ChannelListResponse& r) { got_.push_back(r); });
  }
  // Serves the real main context while the server drips n more pieces.
  static bool Drips(testsupport::DripServer& server, std::size_t n) {
    const std::size_t until = server.PiecesSent() + n;
    return testsupport::Eventually([&] { return server.PiecesSent() >= until; });
  }
  static bool AllClosed(testsupport::DripServer& server) {
    return testsupport::Eventually([&] { return server.OpenConnections() == 0; });
  }

  user::VirtualClockLoop loop_;
  SoupChannelListFetcher fetcher_{loop_};
  std::vector<ChannelListResponse> got_;
};

TEST_F(ChannelListDeadlineTest, ADripInTheHeadOrTheBodyFailsWhenTheWholeFetchTakesTooLong) {
  struct Case {
    const char* label;
    std::string answer;
    std::string forever;
    std::string failure;
  };
  const Case cases[] = {
      {"head", kStatusLine, kHeaderLine, "The server did not answer within 20 seconds."},
      {"body", kEndlessBodyHead, "x",
       "The server did not send the whole channel list within 20 seconds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    got_.clear();
    testsupport::DripServer server(c.answer, c.forever);
    Start(fetcher_, server.Url("/tv/list.m3u"));
    // Into the endless part, a piece every few milliseconds: libsoup's own
    // timeout, restarted by each, never ends it.
    ASSERT_TRUE(Drips(server, 20));
    loop_.Advance(kDeadlineMs - 1);
    ASSERT_TRUE(Drips(server, 5));
    EXPECT_TRUE(got_.empty()) << "given up before the deadline";

    loop_.Advance(1);
    ASSERT_EQ(got_.size(), 1u) << "no failure at the deadline";
    EXPECT_FALSE(got_[0].ok);
    EXPECT_EQ(got_[0].failure, c.failure);
    EXPECT_TRUE(got_[0].body.empty());
    EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
    // The request is dropped: the server sees its connection closed.
    EXPECT_TRUE(AllClosed(server));
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(got_.size(), 1u);
  }
}

TEST_F(ChannelListDeadlineTest, AnAnswerThatComesInTimeLoadsAndItsDeadlineGoesWithIt) {
  const std::string body = "#EXTM3U\nhttp://s/a.ts\n";
  testsupport::DripServer server(kHead + "Content-Length: " + std::to_string(body.size()) +
                                 "\r\n\r\n" + body);
  Start(fetcher_, server.Url("/tv/list.m3u"));
  // All of it comes on the deadline's last millisecond.
  loop_.Advance(kDeadlineMs - 1);
  ASSERT_TRUE(testsupport::Eventually([&] { return !got_.empty(); }));
  EXPECT_TRUE(got_[0].ok) << got_[0].failure;
  EXPECT_EQ(got_[0].body, body);
  EXPECT_EQ(got_[0].contentType, "audio/x-mpegurl");
  EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
  loop_.Advance(kDeadlineMs);
  EXPECT_EQ(got_.size(), 1u);
}

TEST_F(ChannelListDeadlineTest, EachFetchHasItsOwnDeadlineAndNoneOutlivesItsFetch) {
  testsupport::DripServer server(kStatusLine, kHeaderLine);

  // Cancelled: its deadline passes without a word.
  Start(fetcher_, server.Url("/cancelled"));
  ASSERT_TRUE(Drips(server, 3));
  fetcher_.Cancel();
  EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
  loop_.Advance(kDeadlineMs);
  EXPECT_TRUE(got_.empty());

  // Replaced by a new fetch: the new one's deadline counts from its own start.
  Start(fetcher_, server.Url("/replaced"));
  ASSERT_TRUE(Drips(server, 3));
  loop_.Advance(kDeadlineMs - 1);
  Start(fetcher_, server.Url("/last"));
  ASSERT_TRUE(Drips(server, 3));
  loop_.Advance(kDeadlineMs - 1);
  EXPECT_TRUE(got_.empty()) << "the replaced fetch's deadline came through";
  loop_.Advance(1);
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].failure, "The server did not answer within 20 seconds.");

  // A fetcher that goes with its fetch under way leaves no deadline behind.
  {
    SoupChannelListFetcher gone(loop_);
    Start(gone, server.Url("/gone"));
    ASSERT_TRUE(Drips(server, 3));
  }
  EXPECT_EQ(loop_.ArmedTimerCount(), 0u);
  loop_.Advance(kDeadlineMs);
  EXPECT_EQ(got_.size(), 1u);
  EXPECT_TRUE(AllClosed(server));
  EXPECT_EQ(server.Connections(), 4);
}

}  // namespace
}  // namespace player
