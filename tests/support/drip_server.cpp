#include "tests/support/drip_server.h"

#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// The head line by line (each with its CRLF, the empty line too), then the body byte by byte.
std::vector<std::string> Pieces(const std::string& answer) {
  std::vector<std::string> pieces;
  const std::size_t blank = answer.find("\r\n\r\n");
  const std::size_t headEnd = blank == std::string::npos ? answer.size() : blank + 4;
  for (std::size_t at = 0; at < headEnd;) {
    const std::size_t crlf = answer.find("\r\n", at);
    const std::size_t end = crlf == std::string::npos ? headEnd : std::min(crlf + 2, headEnd);
    pieces.push_back(answer.substr(at, end - at));
    at = end;
  }
  for (std::size_t at = headEnd; at < answer.size(); ++at) pieces.emplace_back(1, answer[at]);
  return pieces;
}

}  // namespace

struct DripServer::Impl {
  struct Connection {
    int fd = -1;
    std::size_t next = 0;    // the piece of the answer being sent
    std::size_t offset = 0;  // how much of it is sent
  };

  std::vector<std::string> pieces;
  std::string forever;
  int listener = -1;
  int port = 0;
  guint tick = 0;
  std::vector<Connection> open;
  int accepted = 0;
  std::size_t sent = 0;

  void Accept() {
    for (;;) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      open.push_back({fd, 0, 0});
      ++accepted;
    }
  }

  // Reads and drops what the client sent; false once it has closed.
  static bool Drain(int fd) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) continue;
      if (n == 0) return false;
      return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
  }

  // Sends the connection's next piece; false once the connection is to go.
  bool Serve(Connection& c) {
    if (!Drain(c.fd)) return false;
    const std::string* piece = nullptr;
    if (c.next < pieces.size()) {
      piece = &pieces[c.next];
    } else if (!forever.empty()) {
      piece = &forever;
    } else {
      ::shutdown(c.fd, SHUT_WR);
      return false;
    }
    const ssize_t n = ::send(c.fd, piece->data() + c.offset, piece->size() - c.offset,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    c.offset += static_cast<std::size_t>(n);
    if (c.offset == piece->size()) {
      ++c.next;
      c.offset = 0;
      ++sent;
    }
    return true;
  }

  static gboolean OnTick(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->Accept();
    std::vector<Connection> still;
    for (Connection& c : self->open) {
      if (self->Serve(c)) {
        still.push_back(c);
      } else {
        ::close(c.fd);
      }
    }
    self->open = std::move(still);
    return G_SOURCE_CONTINUE;
  }
};

DripServer::DripServer(std::string answer, std::string forever, std::chrono::milliseconds interval)
    : impl_(std::make_unique<Impl>()) {
  impl_->pieces = Pieces(answer);
  impl_->forever = std::move(forever);
  impl_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (impl_->listener < 0 ||
      ::bind(impl_->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(impl_->listener, 8) != 0 ||
      ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (impl_->listener >= 0) ::close(impl_->listener);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  impl_->port = ntohs(addr.sin_port);
  impl_->tick = g_timeout_add(static_cast<guint>(interval.count()), &Impl::OnTick, impl_.get());
}

DripServer::~DripServer() {
  g_source_remove(impl_->tick);
  for (const Impl::Connection& c : impl_->open) ::close(c.fd);
  ::close(impl_->listener);
}

std::string DripServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

int DripServer::Connections() const {
  return impl_->accepted;
}

int DripServer::OpenConnections() const {
  return static_cast<int>(impl_->open.size());
}

std::size_t DripServer::PiecesSent() const {
  return impl_->sent;
}

}  // namespace testsupport
