#include "tests/support/demo_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace testsupport {

DemoServer::DemoServer(const std::string& root, int port) {
  ChildOptions options;
  options.argv = {"python3",  std::string(VELMORA_SOURCE_DIR) + "/scripts/demo-server",
                  "--root",   root,
                  "--port",   std::to_string(port),
                  "--verbose"};
  options.environment = EnvironmentWith({});
  options.captureStdout = true;
  options.stderrPath = logs_.Path("requests");
  process_ = std::make_unique<ChildProcess>(options);
  const std::string prefix = "demo-server: http://127.0.0.1:";
  const auto line =
      process_->WaitForLine([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, 15000);
  if (!line) throw std::runtime_error("the demo server did not start");
  port_ = std::atoi(line->c_str() + prefix.size());
  if (port_ <= 0) throw std::runtime_error("the demo server reported no port");
}

DemoServer::~DemoServer() = default;

std::string DemoServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> DemoServer::RequestedPaths() const {
  // Each answered request logs one line: ADDRESS - - [TIME] "GET /path HTTP/1.1" 200 -
  // (anything else there, such as a failure's traceback, has no such head).
  std::vector<std::string> paths;
  std::ifstream log(logs_.Path("requests"));
  for (std::string line; std::getline(log, line);) {
    if (log.eof()) break;  // a line still being written
    const auto head = line.find("] \"");
    if (head == std::string::npos) continue;
    const auto path = line.find(' ', head + 3);
    const auto end = path == std::string::npos ? path : line.find(' ', path + 1);
    if (end == std::string::npos) continue;
    paths.push_back(line.substr(path + 1, end - path - 1));
  }
  return paths;
}

// Opens a TCP connection and drops it without sending a request, so it shows a listening port, not
// a working page.
bool DemoServer::Alive() {
  if (!process_->Running()) return false;
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return ok;
}

}  // namespace testsupport
