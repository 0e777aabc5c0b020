// Fetching the channel list from a real HTTP server on 127.0.0.1: what came,
// from where, and in words why nothing came.
#include "player/channels/channel_list_fetch.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/net/soup_download_service.h"
#include "platform/user/virtual_clock_loop.h"
#include "tests/support/local_http_server.h"

namespace player {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Runs one fetch to its end on the thread's main context.
std::optional<ChannelListResponse> FetchNow(ChannelListFetcher& fetcher, const std::string& address,
                                            int timeoutMs = 15000) {
  std::optional<ChannelListResponse> got;
  fetcher.Fetch(address, [&](const ChannelListResponse& r) { got = r; });
  net::PumpUntil([&] { return got.has_value(); }, timeoutMs);
  return got;
}

// A port on 127.0.0.1 that accepts connections and never answers.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(ChannelListFetch, HandsOverTheBodyTypeAndAddress) {
  testsupport::LocalHttpServer server;
  server.Route("/tv/list.m3u", Bytes("#EXTM3U\nhttp://s/a.ts\n"), 200, "audio/x-mpegurl");
  server.Redirect("/old.m3u", server.Url("/tv/list.m3u"));
  user::VirtualClockLoop loop;  // the deadline's clock
  SoupChannelListFetcher fetcher(loop);

  auto direct = FetchNow(fetcher, server.Url("/tv/list.m3u"));
  ASSERT_TRUE(direct);
  EXPECT_TRUE(direct->ok) << direct->failure;
  EXPECT_EQ(direct->body, "#EXTM3U\nhttp://s/a.ts\n");
  EXPECT_EQ(direct->contentType, "audio/x-mpegurl");
  EXPECT_EQ(direct->address, server.Url("/tv/list.m3u"));

  // After a redirect the address is where the content came from, so that
  // relative entries resolve against it.
  auto moved = FetchNow(fetcher, server.Url("/old.m3u"));
  ASSERT_TRUE(moved);
  EXPECT_TRUE(moved->ok) << moved->failure;
  EXPECT_EQ(moved->address, server.Url("/tv/list.m3u"));
  EXPECT_EQ(moved->body, "#EXTM3U\nhttp://s/a.ts\n");
}

TEST(ChannelListFetch, SaysInWordsWhyAListCannotBeLoaded) {
  testsupport::LocalHttpServer server;
  server.Route("/gone", Bytes("<h1>gone</h1>"), 404, "text/html");
  server.Route("/broken", Bytes("oops"), 500, "text/plain");
  server.Route("/big", std::vector<uint8_t>(3000, 'x'), 200, "text/plain");
  server.StreamRoute("/endless", 1 << 20);
  SilentServer silent;

  struct Case {
    const char* label;
    std::string address;
    std::string failure;  // the words, or their start when prefix is set
    bool prefix = false;
  };
  const Case cases[] = {
      {"HTTP error", server.Url("/gone"), "The server answered 404 Not Found."},
      {"server error", server.Url("/broken"), "The server answered 500 Internal Server Error."},
      {"refused", testsupport::LocalHttpServer::RefusedUrl(), "The server refused the connection."},
      {"unknown host", "http://no-such-host.invalid/tv/list.m3u",
       "The server's name could not be found (", true},
      {"no answer", silent.Url("/tv/list.m3u"), "The server did not answer within 1 second."},
      {"announced too large", server.Url("/big"), "The channel list is larger than 2048 bytes."},
      {"streamed too large", server.Url("/endless"), "The channel list is larger than 2048 bytes."},
      {"not http", "ftp://127.0.0.1/list.m3u", "This is not an http or https address."},
      {"no address at all", "", "This is not an http or https address."},
  };
  // The deadline's clock stands still: a silent server is ended by libsoup's own
  // timeout, in the same words.
  user::VirtualClockLoop loop;
  SoupChannelListFetcher fetcher(loop, 1, 2048);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto got = FetchNow(fetcher, c.address);
    ASSERT_TRUE(got) << "no result";
    EXPECT_FALSE(got->ok);
    EXPECT_TRUE(got->body.empty());
    if (c.prefix) {
      EXPECT_EQ(got->failure.substr(0, c.failure.size()), c.failure) << got->failure;
    } else {
      EXPECT_EQ(got->failure, c.failure);
    }
  }
}

TEST(ChannelListFetch, ResultsArriveFromTheLoopNeverFromInsideFetch) {
  testsupport::LocalHttpServer server;
  server.Route("/a", Bytes("a"), 200, "text/plain");
  user::VirtualClockLoop loop;  // the deadline's clock
  SoupChannelListFetcher fetcher(loop);
  for (const std::string& address : {server.Url("/a"), std::string("ftp://x/y")}) {
    bool called = false;
    fetcher.Fetch(address, [&](const ChannelListResponse&) { called = true; });
    EXPECT_FALSE(called) << address;
    EXPECT_TRUE(net::PumpUntil([&] { return called; }, 15000)) << address;
  }
}

TEST(ChannelListFetch, ANewFetchOrCancelDropsTheOneBefore) {
  testsupport::LocalHttpServer server;
  server.Route("/first", Bytes("first"), 200, "text/plain");
  server.Route("/second", Bytes("second"), 200, "text/plain");
  user::VirtualClockLoop loop;  // the deadline's clock
  SoupChannelListFetcher fetcher(loop);
  int firstCalls = 0;
  fetcher.Fetch(server.Url("/first"), [&](const ChannelListResponse&) { ++firstCalls; });
  auto second = FetchNow(fetcher, server.Url("/second"));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, "second");
  EXPECT_EQ(firstCalls, 0);

  // Cancelled, and a result that could not be delivered before: neither runs.
  int cancelledCalls = 0;
  fetcher.Fetch(server.Url("/first"), [&](const ChannelListResponse&) { ++cancelledCalls; });
  fetcher.Cancel();
  fetcher.Fetch("ftp://x/y", [&](const ChannelListResponse&) { ++cancelledCalls; });
  fetcher.Cancel();
  auto after = FetchNow(fetcher, server.Url("/second"));
  ASSERT_TRUE(after);
  EXPECT_EQ(cancelledCalls, 0);

  // A fetcher that goes with a fetch under way calls nobody back.
  int orphanCalls = 0;
  {
    SoupChannelListFetcher gone(loop);
    gone.Fetch(server.Url("/first"), [&](const ChannelListResponse&) { ++orphanCalls; });
  }
  auto last = FetchNow(fetcher, server.Url("/second"));
  ASSERT_TRUE(last);
  EXPECT_EQ(orphanCalls, 0);
}

}  // namespace
}  // namespace player
