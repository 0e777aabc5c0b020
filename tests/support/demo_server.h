#pragma once
// The project's demo web server (scripts/demo-server) serving a folder on
// 127.0.0.1 at a free port, for the window tests. It logs every request it
// answers, so a test can tell what the player asked it for.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

class DemoServer {
 public:
  // Throws std::runtime_error when the server does not come up within 15 s.
  // port 0: any free port.
  explicit DemoServer(const std::string& root, int port = 0);
  ~DemoServer();

  // "http://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const;
  int Port() const { return port_; }
  // The server's process runs and accepts connections on its port.
  bool Alive();
  // The paths (with any query) of the requests answered so far, in order.
  std::vector<std::string> RequestedPaths() const;

 private:
  TempFolder logs_{"velmora-demo-server-log"};
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};

}  // namespace testsupport
