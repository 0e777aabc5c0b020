#pragma once
// A program the test starts and owns: it runs in a process group of its own
// (so whatever it starts goes with it), its standard output can be read line
// by line with a time limit, and it is killed and reaped when the object goes.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ChildOptions {
  std::vector<std::string> argv;         // argv[0] is the program (looked up in PATH)
  std::vector<std::string> environment;  // the whole environment, "NAME=value"
  bool captureStdout = false;            // otherwise standard output goes to /dev/null
  std::string stderrPath;                // empty: /dev/null
  int passFd = -1;                       // a descriptor the child gets as fd 3
};

class ChildProcess {
 public:
  // Throws std::runtime_error when the program cannot be started.
  explicit ChildProcess(const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool Running();
  // The exit code (128 + signal for a signal), or nothing when it still runs after timeoutMs.
  std::optional<int> Wait(int timeoutMs);
  // Sends a signal to the whole group.
  void Signal(int signal);
  // After the program ended: waits until every process of its group (helpers
  // it started) has ended too; false when some still run after timeoutMs.
  bool WaitForGroupToEnd(int timeoutMs);

  // Reads standard output until a line satisfies the predicate; that line, or
  // nothing at the time limit or the end of the output. Lines are searched
  // from the first one read, and a line once returned is not returned again.
  std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                         int timeoutMs);
  // Lines read so far, and any complete lines waiting in the pipe.
  const std::vector<std::string>& Lines();

 private:
  bool ReadSome();  // reads what is there; false at the end of the output or when nothing is
  void Reap(int status);

  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
  std::vector<bool> used_;
  std::optional<int> exitCode_;
};

// The test process's environment with some variables set (an empty value removes one).
std::vector<std::string> EnvironmentWith(
    const std::vector<std::pair<std::string, std::string>>& changes);

}  // namespace testsupport
