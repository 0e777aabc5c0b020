#include "tests/support/fault_relay.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace testsupport {

namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr char kHeadEnd[] = "\r\n\r\n";
// How long a finished connection waits for its client to close before it is
// closed anyway: closing with unread data would reset it instead.
constexpr int kCloseGraceMs = 1000;
// How long a reset waits for what was sent to arrive, so that the client gets
// every byte before the reset.
constexpr int kResetDrainMs = 2000;

sockaddr_in Loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

// Without it, a head and the first body bytes sent apart could wait on each
// other's acknowledgement.
void NoDelay(int fd) {
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A non-blocking listener on 127.0.0.1:port (0: any free one), -1 on failure.
int ListenOn(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Connections cut before still linger on the port; listening again must not wait for them.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in addr = Loopback(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, 64) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in addr = Loopback(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  NoDelay(fd);
  return fd;
}

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SendAll(int fd, const std::string& data) {
  return SendAll(fd, data.data(), data.size());
}

// Reads from a blocking socket until the buffer holds a whole head; where it
// ends, or npos when the peer closed (or was cut) first or the head is too long.
std::size_t ReadHead(int fd, std::string& buffer) {
  char chunk[4096];
  for (;;) {
    const std::size_t end = buffer.find(kHeadEnd);
    if (end != std::string::npos) return end + 4;
    if (buffer.size() > kMaxHead) return std::string::npos;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::string::npos;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The head (ending in its empty line) with "Connection: close" in place of
// whatever it said about keeping the connection.
std::string CloseHead(const std::string& head) {
  std::string out;
  std::size_t at = 0;
  bool first = true;
  for (;;) {
    const std::size_t crlf = head.find("\r\n", at);
    if (crlf == std::string::npos || crlf == at) break;  // the empty line ends the head
    const std::string line = head.substr(at, crlf - at);
    at = crlf + 2;
    if (!first) {
      const std::string name = Lower(line.substr(0, line.find(':')));
      if (name == "connection" || name == "keep-alive" || name == "proxy-connection") continue;
    }
    first = false;
    out += line + "\r\n";
  }
  return out + "Connection: close\r\n\r\n";
}

// The request line's target, without scheme and host when it names them.
std::string RequestTarget(const std::string& head) {
  const std::string line = head.substr(0, head.find("\r\n"));
  const std::size_t start = line.find(' ');
  if (start == std::string::npos) return {};
  const std::size_t end = line.find(' ', start + 1);
  std::string target = line.substr(start + 1, end == std::string::npos ? end : end - start - 1);
  const std::size_t scheme = target.find("://");
  if (scheme != std::string::npos && target.find('/') > scheme) {
    const std::size_t path = target.find('/', scheme + 3);
    target = path == std::string::npos ? "/" : target.substr(path);
  }
  return target;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 410:
      return "Gone";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Status";
  }
}

std::string StatusAnswer(int status) {
  const std::string body = std::to_string(status) + " " + Reason(status) + "\n";
  return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

struct FaultRelay::Impl {
  enum class Mode { kPass, kRefuse, kReset, kStall, kStatus, kStatusForPaths };
  struct Behaviour {
    Mode mode = Mode::kPass;
    std::size_t resetBytes = 0;
    PathRule resetPaths;  // empty: every path
    int status = 0;
    StatusRule statusRule;
  };

  // One client's connection. Its thread owns the descriptors and alone closes
  // them, under the lock, so a cut from another thread never meets a number
  // that has been reused.
  struct Link {
    int client = -1;
    int upstream = -1;
    bool cut = false;
    bool stalled = false;
    bool finished = false;
    std::thread worker;
  };

  int upstreamPort = 0;
  int port = 0;
  int listener = -1;  // the accept thread's (after the constructor)
  int wake = -1;      // an eventfd: the accept thread looks at the behaviour again

  mutable std::mutex mutex;
  std::condition_variable applied;
  Behaviour behaviour;
  uint64_t wantedChange = 0, appliedChange = 0;
  bool listenFailed = false;
  bool stopping = false;
  std::list<Link> links;
  std::vector<Request> requests;
  int accepted = 0;
  std::thread acceptor;

  void Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
  }

  // With the lock held.
  static void Cut(Link& link) {
    link.cut = true;
    if (link.client >= 0) ::shutdown(link.client, SHUT_RDWR);
    if (link.upstream >= 0) ::shutdown(link.upstream, SHUT_RDWR);
  }

  bool IsCut(const Link& link) const {
    std::lock_guard lock(mutex);
    return link.cut;
  }

  // Sets the behaviour once the accept thread has the listener as it asks;
  // then cuts what it leaves no place for.
  void Change(Behaviour next) {
    std::unique_lock lock(mutex);
    const bool refuse = next.mode == Mode::kRefuse;
    behaviour = std::move(next);
    const uint64_t ticket = ++wantedChange;
    Wake();
    applied.wait(lock, [&] { return appliedChange >= ticket; });
    for (Link& link : links) {
      if (refuse || link.stalled) Cut(link);
    }
    if (listenFailed) {
      throw std::runtime_error("cannot listen again on 127.0.0.1:" + std::to_string(port));
    }
  }

  void AcceptLoop() {
    for (;;) {
      std::list<Link> done;
      {
        std::lock_guard lock(mutex);
        const bool listen = !stopping && behaviour.mode != Mode::kRefuse;
        if (listen && listener < 0) {
          listener = ListenOn(port);
          listenFailed = listener < 0;
        } else if (!listen && listener >= 0) {
          ::close(listener);  // what waits in the backlog is refused too
          listener = -1;
        }
        appliedChange = wantedChange;
        applied.notify_all();
        if (stopping) break;
        for (auto it = links.begin(); it != links.end();) {
          auto next = std::next(it);
          if (it->finished) done.splice(done.end(), links, it);
          it = next;
        }
      }
      for (Link& link : done) link.worker.join();

      pollfd fds[2] = {{wake, POLLIN, 0}, {listener, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[0].revents != 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
      }
      if (fds[1].revents == 0) continue;
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      NoDelay(fd);
      std::lock_guard lock(mutex);
      ++accepted;
      Link& link = links.emplace_back();
      link.client = fd;
      link.worker = std::thread([this, &link] { Serve(link); });
    }
    if (listener >= 0) ::close(listener);
    listener = -1;
  }

  void Serve(Link& link) {
    std::string data;
    const std::size_t headEnd = ReadHead(link.client, data);
    if (headEnd != std::string::npos) Handle(link, data.substr(0, headEnd), data.substr(headEnd));
    std::lock_guard lock(mutex);
    ::close(link.client);
    link.client = -1;
    if (link.upstream >= 0) ::close(link.upstream);
    link.upstream = -1;
    link.finished = true;
  }

  void Handle(Link& link, const std::string& head, const std::string& early) {
    const std::string path = RequestTarget(head);
    Behaviour now;
    {
      std::lock_guard lock(mutex);
      requests.push_back({path, std::chrono::steady_clock::now()});
      if (link.cut) return;
      now = behaviour;
      if (now.mode == Mode::kStall) link.stalled = true;
    }
    switch (now.mode) {
      case Mode::kRefuse:
        return;  // accepted just before the listener closed; cut already, or about to be
      case Mode::kStall:
        StallUntilClosed(link.client);
        return;
      case Mode::kStatus:
        Answer(link.client, now.status);
        return;
      case Mode::kStatusForPaths:
        if (const int status = now.statusRule ? now.statusRule(path) : 0; status != 0) {
          Answer(link.client, status);
          return;
        }
        Relay(link, head, early, std::nullopt);
        return;
      case Mode::kReset:
        if (!now.resetPaths || now.resetPaths(path)) {
          Relay(link, head, early, now.resetBytes);
        } else {
          Relay(link, head, early, std::nullopt);
        }
        return;
      case Mode::kPass:
        Relay(link, head, early, std::nullopt);
        return;
    }
  }

  // Reads and drops what the client sends until it closes or the connection is cut.
  static void StallUntilClosed(int client) {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
    }
  }

  static void Answer(int client, int status) {
    if (SendAll(client, StatusAnswer(status))) CloseGently(client);
  }

  // Ends the answer and gives the client a moment to close first, reading
  // what it still sends.
  static void CloseGently(int client) {
    ::shutdown(client, SHUT_WR);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseGraceMs);
    char chunk[4096];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd fd{client, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return;
      if (::recv(client, chunk, sizeof chunk, MSG_DONTWAIT) <= 0) return;
    }
  }

  // The close that follows sends a reset (SO_LINGER 0), once what was sent
  // has arrived: a reset throws away whatever is still on its way. The kernel
  // gives no event when a send queue empties, so the relay's own thread looks
  // every millisecond, for at most kResetDrainMs; no test is timed by it.
  void ArmReset(const Link& link) const {
    for (int waited = 0; waited < kResetDrainMs && !IsCut(link); ++waited) {
      int queued = 0;
      if (::ioctl(link.client, SIOCOUTQ, &queued) != 0 || queued == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const linger abort{1, 0};
    ::setsockopt(link.client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }

  // Passes the request on with "Connection: close" and the response back,
  // resetting the client after `limit` bytes of body when there is a limit.
  void Relay(Link& link, const std::string& head, const std::string& early,
             std::optional<std::size_t> limit) {
    const int client = link.client;
    const int up = ConnectTo(upstreamPort);
    if (up < 0) {
      Answer(client, 502);
      return;
    }
    {
      std::lock_guard lock(mutex);
      if (link.cut) {
        ::close(up);
        return;
      }
      link.upstream = up;
    }
    if (!SendAll(up, CloseHead(head) + early)) return;

    std::string responseHead;
    bool headSent = false;
    std::size_t bodySent = 0;
    bool clientOpen = true;
    char chunk[64 * 1024];
    for (;;) {
      pollfd fds[2] = {{up, POLLIN, 0}, {clientOpen ? client : -1, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) {
        // More of the request (a body), or the client going away.
        const ssize_t n = ::recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0 && !SendAll(up, chunk, static_cast<std::size_t>(n))) return;
        if (n == 0) {
          if (IsCut(link)) return;
          clientOpen = false;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
      }
      if (fds[0].revents == 0) continue;
      const ssize_t n = ::recv(up, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        ArmReset(link);  // the server reset: so does the relay
        return;
      }
      if (n == 0) {
        if (IsCut(link)) return;
        if (!headSent && !SendAll(client, responseHead)) return;
        CloseGently(client);
        return;
      }
      std::string body(chunk, static_cast<std::size_t>(n));
      if (!headSent) {
        responseHead += body;
        body.clear();
        const std::size_t end = responseHead.find(kHeadEnd);
        if (end != std::string::npos) {
          body = responseHead.substr(end + 4);
          if (!SendAll(client, CloseHead(responseHead.substr(0, end + 4)))) return;
          headSent = true;
        } else if (responseHead.size() > kMaxHead) {
          body.swap(responseHead);  // no head it understands: passed on as it came
          headSent = true;
        } else {
          continue;
        }
      }
      if (!limit) {
        if (!SendAll(client, body)) return;
        continue;
      }
      const std::size_t take = std::min(body.size(), *limit - bodySent);
      if (!SendAll(client, body.data(), take)) return;
      bodySent += take;
      if (bodySent == *limit) {
        ArmReset(link);
        return;
      }
    }
  }
};

FaultRelay::FaultRelay(int upstreamPort) : impl_(std::make_unique<Impl>()) {
  impl_->upstreamPort = upstreamPort;
  impl_->listener = ListenOn(0);
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (impl_->listener < 0 ||
      ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (impl_->listener >= 0) ::close(impl_->listener);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  impl_->port = ntohs(addr.sin_port);
  impl_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (impl_->wake < 0) {
    ::close(impl_->listener);
    throw std::runtime_error("cannot make an eventfd");
  }
  impl_->acceptor = std::thread([impl = impl_.get()] { impl->AcceptLoop(); });
}

FaultRelay::~FaultRelay() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->Wake();
  impl_->acceptor.join();
  {
    std::lock_guard lock(impl_->mutex);
    for (Impl::Link& link : impl_->links) Impl::Cut(link);
  }
  // Only the connections' own threads touch the list now, each its own entry.
  for (Impl::Link& link : impl_->links) link.worker.join();
  ::close(impl_->wake);
}

void FaultRelay::Pass() {
  impl_->Change({});
}

void FaultRelay::Refuse() {
  Impl::Behaviour b;
  b.mode = Impl::Mode::kRefuse;
  impl_->Change(std::move(b));
}

void FaultRelay::ResetAfter(std::size_t bytes, PathRule paths) {
  Impl::Behaviour b;
  b.mode = Impl::Mode::kReset;
  b.resetBytes = bytes;
  b.resetPaths = std::move(paths);
  impl_->Change(std::move(b));
}

void FaultRelay::Stall() {
  Impl::Behaviour b;
  b.mode = Impl::Mode::kStall;
  impl_->Change(std::move(b));
}

void FaultRelay::AnswerStatus(int status) {
  Impl::Behaviour b;
  b.mode = Impl::Mode::kStatus;
  b.status = status;
  impl_->Change(std::move(b));
}

void FaultRelay::StatusForPaths(StatusRule rule) {
  Impl::Behaviour b;
  b.mode = Impl::Mode::kStatusForPaths;
  b.statusRule = std::move(rule);
  impl_->Change(std::move(b));
}

void FaultRelay::CutOpenConnections() {
  std::lock_guard lock(impl_->mutex);
  for (Impl::Link& link : impl_->links) Impl::Cut(link);
}

std::vector<FaultRelay::Request> FaultRelay::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

int FaultRelay::Connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepted;
}

int FaultRelay::Port() const {
  return impl_->port;
}

std::string FaultRelay::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

}  // namespace testsupport
