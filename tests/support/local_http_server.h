#pragma once
// An HTTP server on 127.0.0.1 inside the test process, on the thread's GLib
// main context (the download service's context), so pumping the context serves
// requests and delivers download notifications alike.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class LocalHttpServer {
 public:
  LocalHttpServer();  // listens on a free port of 127.0.0.1
  ~LocalHttpServer();

  // Serves body with the given status under path.
  void Route(const std::string& path, std::vector<uint8_t> body, int status = 200,
             const std::string& contentType = "application/octet-stream");
  // Answers path with a redirect (status 302) to location.
  void Redirect(const std::string& path, const std::string& location);
  // Serves `total` bytes of `fill` in chunks, without announcing a length.
  void StreamRoute(const std::string& path, int64_t total, uint8_t fill = 'x');

  std::string Url(const std::string& path) const;
  int Port() const { return port_; }
  int Requests() const { return requests_; }

  // An address on 127.0.0.1 where nothing listens.
  static std::string RefusedUrl();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  int requests_ = 0;
};

}  // namespace testsupport
