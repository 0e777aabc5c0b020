#pragma once
// A slow HTTP server on 127.0.0.1, on the thread's default GLib main context:
// every connection gets the same answer, its head one line at a time and its
// body one byte at a time, a piece per interval of real time while the context
// is served. Then it sends `forever` again and again, or, when that is empty,
// closes the connection. What the client sends is read and dropped.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace testsupport {

class DripServer {
 public:
  explicit DripServer(std::string answer, std::string forever = {},
                      std::chrono::milliseconds interval = std::chrono::milliseconds(5));
  ~DripServer();
  DripServer(const DripServer&) = delete;
  DripServer& operator=(const DripServer&) = delete;

  std::string Url(const std::string& path) const;
  // Connections accepted so far, and those neither side has closed yet.
  int Connections() const;
  int OpenConnections() const;
  // Pieces sent so far, over every connection.
  std::size_t PiecesSent() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
