// The fault relay in front of a real HTTP server on 127.0.0.1, driven by a
// plain socket client: each behaviour does to the connection what it says.
#include "tests/support/fault_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/eventually.h"
#include "tests/support/local_http_server.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> Pattern(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// One connection of a plain HTTP client. Reads never block, so the test's
// loop (which serves the upstream server) runs while it waits.
class Client {
 public:
  // A receive buffer of `window` bytes (0: the system's) makes a slow reader.
  explicit Client(int port, int window = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (window > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      connectError_ = errno;
      return;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // 0 when connected, else why not.
  int connectError() const { return connectError_; }

  // Asks to keep the connection: the relay is to close it all the same.
  void Get(const std::string& path) {
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";
    ASSERT_EQ(::send(fd_, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
  }

  // Reads what has come; true once the connection has ended, either way.
  bool Ended() {
    char chunk[16384];
    while (!closed_ && error_ == 0) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        received_.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0) {
        closed_ = true;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return false;
      } else if (errno != EINTR) {
        error_ = errno;
      }
    }
    return true;
  }
  bool Await() {
    return Eventually([&] { return Ended(); });
  }

  const std::string& received() const { return received_; }
  std::string Head() const { return received_.substr(0, received_.find("\r\n\r\n") + 4); }
  std::string Body() const {
    const std::size_t end = received_.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : received_.substr(end + 4);
  }
  bool closed() const { return closed_; }  // the other side closed in order
  int error() const { return error_; }     // the read that failed (ECONNRESET)

 private:
  int fd_ = -1;
  int connectError_ = 0;
  std::string received_;
  bool closed_ = false;
  int error_ = 0;
};

class FaultRelayTest : public ::testing::Test {
 protected:
  FaultRelayTest() {
    upstream_.Route("/clip.bin", clip_);
    upstream_.Route("/live-7.ts", segment_);
    upstream_.Route("/live.m3u8", {'#', 'E', 'X', 'T', 'M', '3', 'U', '\n'});
    upstream_.StreamRoute("/endless", int64_t{1} << 40);
    relay_ = std::make_unique<FaultRelay>(upstream_.Port());
  }

  // A whole exchange through the relay, to its end.
  std::unique_ptr<Client> Fetch(const std::string& path) {
    auto client = std::make_unique<Client>(relay_->Port());
    EXPECT_EQ(client->connectError(), 0);
    client->Get(path);
    EXPECT_TRUE(client->Await()) << path << " never ended";
    return client;
  }

  // A response under way, some of its body read.
  std::unique_ptr<Client> InFlight() {
    auto client = std::make_unique<Client>(relay_->Port());
    client->Get("/endless");
    EXPECT_TRUE(Eventually([&] { return client->Ended() || client->Body().size() > 1000; }));
    EXPECT_FALSE(client->Ended());
    return client;
  }

  // The relay read the request (so a reply would be due).
  bool Seen(std::size_t requests) {
    return Eventually([&] { return relay_->Requests().size() >= requests; });
  }

  const std::vector<uint8_t> clip_ = Pattern(64 * 1024);
  const std::vector<uint8_t> segment_ = Pattern(32 * 1024);
  LocalHttpServer upstream_;
  std::unique_ptr<FaultRelay> relay_;
};

TEST_F(FaultRelayTest, PassRelaysEachRequestOnAConnectionOfItsOwn) {
  // The client asked to keep the connection, and so does the server unless
  // told otherwise: only a close forced both ways ends the exchange.
  const auto first = Fetch("/clip.bin");
  EXPECT_TRUE(first->closed());
  EXPECT_EQ(first->Head().rfind("HTTP/1.1 200", 0), 0u) << first->Head();
  EXPECT_NE(first->Head().find("Connection: close\r\n"), std::string::npos) << first->Head();
  EXPECT_EQ(first->Head().find("eep-alive"), std::string::npos) << first->Head();
  EXPECT_EQ(first->Body(), Text(clip_));

  const auto second = Fetch("/live.m3u8?at=2");
  EXPECT_EQ(second->Body(), "#EXTM3U\n");

  const auto requests = relay_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/clip.bin");
  EXPECT_EQ(requests[1].path, "/live.m3u8?at=2");
  EXPECT_LE(requests[0].at, requests[1].at);
  EXPECT_EQ(relay_->Connections(), 2);
  EXPECT_EQ(upstream_.Requests(), 2);
}

TEST_F(FaultRelayTest, RefuseCutsWhatIsOpenAndPassListensAgainOnTheSamePort) {
  const int port = relay_->Port();
  const auto open = InFlight();

  relay_->Refuse();
  EXPECT_TRUE(open->Await()) << "the open connection is cut";
  EXPECT_EQ(Client(port).connectError(), ECONNREFUSED);
  EXPECT_EQ(Client(port).connectError(), ECONNREFUSED) << "and stays refused";

  relay_->Pass();
  EXPECT_EQ(relay_->Port(), port);
  EXPECT_EQ(Fetch("/clip.bin")->Body(), Text(clip_));
  relay_->Refuse();
  relay_->ResetAfter(10);  // any behaviour but refusing listens again
  EXPECT_EQ(Fetch("/clip.bin")->Body(), Text(clip_).substr(0, 10));
}

TEST_F(FaultRelayTest, ResetAfterRelaysThatMuchBodyThenResets) {
  const auto segments = [](const std::string& path) { return path.ends_with(".ts"); };
  struct Case {
    std::size_t bytes;
    bool onlySegments;
    std::string path;
    std::string body;  // what arrives
    bool reset;        // then a reset, else an orderly close
  };
  const std::vector<Case> cases = {
      {10000, false, "/clip.bin", Text(clip_).substr(0, 10000), true},
      {0, false, "/clip.bin", "", true},
      {5000, true, "/live-7.ts", Text(segment_).substr(0, 5000), true},
      {5000, true, "/clip.bin", Text(clip_), false},     // not a segment: passed
      {100000, false, "/clip.bin", Text(clip_), false},  // the body ends before the limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " after " + std::to_string(c.bytes));
    relay_->ResetAfter(c.bytes, c.onlySegments ? FaultRelay::PathRule(segments) : nullptr);
    const auto client = Fetch(c.path);
    EXPECT_EQ(client->Head().rfind("HTTP/1.1 200", 0), 0u) << client->received().substr(0, 80);
    EXPECT_EQ(client->Body(), c.body);
    EXPECT_EQ(client->error(), c.reset ? ECONNRESET : 0);
    EXPECT_EQ(client->closed(), !c.reset);
  }

  // A reader slower than the relay still gets every byte before the reset.
  relay_->ResetAfter(std::size_t{1} << 20);
  Client slow(relay_->Port(), 4096);
  slow.Get("/endless");
  ASSERT_TRUE(slow.Await());
  EXPECT_EQ(slow.Body().size(), std::size_t{1} << 20);
  EXPECT_EQ(slow.error(), ECONNRESET);
}

TEST_F(FaultRelayTest, StallKeepsTheConnectionSilentUntilTheBehaviourChanges) {
  relay_->Stall();
  Client stalled(relay_->Port());
  stalled.Get("/clip.bin");
  ASSERT_TRUE(Seen(1));
  EXPECT_TRUE(Holds([&] { return !stalled.Ended() && stalled.received().empty(); }, 300ms))
      << "no byte, and the connection stays open";
  EXPECT_EQ(upstream_.Requests(), 0);

  relay_->Pass();
  ASSERT_TRUE(stalled.Await());
  EXPECT_TRUE(stalled.closed());
  EXPECT_EQ(stalled.received(), "");
  EXPECT_EQ(Fetch("/clip.bin")->Body(), Text(clip_));
}

TEST_F(FaultRelayTest, GoesPromptlyWithConnectionsStalledAndInFlightAndLeavesNoDescriptor) {
  relay_.reset();
  const int before = OpenDescriptors();
  relay_ = std::make_unique<FaultRelay>(upstream_.Port());
  relay_->Refuse();
  relay_->Pass();  // a listener of its own again
  {
    const auto open = InFlight();
    relay_->Stall();
    Client stalled(relay_->Port());
    stalled.Get("/clip.bin");
    ASSERT_TRUE(Seen(2));

    relay_.reset();
    EXPECT_TRUE(stalled.Await());
    EXPECT_TRUE(open->Await());
    EXPECT_EQ(stalled.received(), "");
  }
  // The server closes its side of the relayed connection once it sees it go.
  EXPECT_TRUE(Eventually([&] { return OpenDescriptors() == before; }))
      << OpenDescriptors() << " descriptors open, " << before << " before";
}

TEST_F(FaultRelayTest, AnswersStatusesOfItsOwnWithoutAskingTheServer) {
  relay_->AnswerStatus(503);
  const auto refused = Fetch("/live.m3u8");
  EXPECT_EQ(refused->Head().rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u)
      << refused->Head();
  EXPECT_EQ(refused->Body(), "503 Service Unavailable\n");
  EXPECT_TRUE(refused->closed());
  EXPECT_EQ(upstream_.Requests(), 0);

  relay_->StatusForPaths([](const std::string& path) { return path == "/live-7.ts" ? 404 : 0; });
  const auto missing = Fetch("/live-7.ts");
  EXPECT_EQ(missing->Head().rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << missing->Head();
  EXPECT_EQ(upstream_.Requests(), 0);
  EXPECT_EQ(Fetch("/live.m3u8")->Body(), "#EXTM3U\n");
  EXPECT_EQ(upstream_.Requests(), 1);

  relay_->Pass();
  EXPECT_EQ(Fetch("/live-7.ts")->Body(), Text(segment_)) << "Pass drops the rule";
}

TEST_F(FaultRelayTest, CutOpenConnectionsEndsWhatIsInFlightAndGoesOnRelaying) {
  const auto open = InFlight();
  relay_->CutOpenConnections();
  ASSERT_TRUE(open->Await());
  EXPECT_EQ(open->error(), 0);
  EXPECT_TRUE(open->closed());
  EXPECT_EQ(Fetch("/clip.bin")->Body(), Text(clip_));
  EXPECT_EQ(relay_->Connections(), 2);
}

}  // namespace
}  // namespace testsupport
