#pragma once
// A TCP relay on 127.0.0.1 in front of an HTTP server on 127.0.0.1 that does
// harm on demand: it refuses connections, resets them part way through a
// response, stalls, answers with an error of its own or cuts what is in
// flight. It forces "Connection: close" on every request and response, so
// each connection carries one request, judged alone by the behaviour set when
// its head arrived. An accept thread and one thread per connection do the
// work, so the setters may be called from any thread at any time (not from a
// rule, which runs on the relay's threads); each replaces the one before.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class FaultRelay {
 public:
  // Called on the relay's threads with the request's target as sent.
  using PathRule = std::function<bool(const std::string& path)>;
  using StatusRule = std::function<int(const std::string& path)>;

  struct Request {
    std::string path;  // the request's target as sent (path and query)
    std::chrono::steady_clock::time_point at;
  };

  // Listens on a free port of 127.0.0.1, kept for the relay's lifetime, and
  // passes everything on. Throws std::runtime_error when it cannot listen.
  explicit FaultRelay(int upstreamPort);
  // Cuts every connection and joins every thread, stalled ones included.
  ~FaultRelay();
  FaultRelay(const FaultRelay&) = delete;
  FaultRelay& operator=(const FaultRelay&) = delete;

  // Relays normally. Every setter closes the connections Stall left waiting,
  // and after Refuse listens again on the same port (std::runtime_error when
  // that port has been taken meanwhile).
  void Pass();
  // Stops listening, so the system refuses connections, and cuts every open one.
  void Refuse();
  // Relays each response for `bytes` bytes of its body, then resets the
  // connection; with a rule, only for the paths it accepts (others pass).
  void ResetAfter(std::size_t bytes, PathRule paths = {});
  // Reads each request and never answers, keeping the connection open.
  void Stall();
  // Answers every request itself with that status and a short body.
  void AnswerStatus(int status);
  // Relays, but answers a request itself with the status the rule gives
  // for its path (0: relay it).
  void StatusForPaths(StatusRule rule);
  // Closes every connection in flight now; the behaviour stays.
  void CutOpenConnections();

  // The requests seen so far, in order, timed on the monotonic clock.
  std::vector<Request> Requests() const;
  // Connections accepted so far.
  int Connections() const;
  int Port() const;
  // "http://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
