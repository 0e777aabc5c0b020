#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "tests/support/eventually.h"

extern char** environ;

namespace testsupport {

namespace {
// How often a wait for a process looks again: a process's end is no event to
// be woken by.
constexpr std::chrono::milliseconds kChildPoll(20);
}  // namespace

std::vector<std::string> EnvironmentWith(
    const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // An entry without '=' counts as a name in full, since find then gives npos.
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const auto& [n, v] : changes) changed = changed || n == name;
    if (!changed) env.push_back(entry);
  }
  for (const auto& [n, v] : changes) {
    if (!v.empty()) env.push_back(n + "=" + v);
  }
  return env;
}

ChildProcess::ChildProcess(const ChildOptions& options) {
  if (options.argv.empty()) throw std::runtime_error("child process: no program");
  int out[2] = {-1, -1};
  // Close-on-exec keeps the original pipe ends out of executed programs; the copy that dup2 makes
  // as descriptor 1 does not carry the flag.
  if (options.captureStdout && pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("child process: no pipe");
  }
  // Everything the child needs is prepared before fork: only async-signal-safe calls after it.
  std::vector<char*> argv, envp;
  // These pointers borrow the strings in options, which outlive the constructor and so stay valid
  // up to the exec.
  for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : options.environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const char* errPath = options.stderrPath.empty() ? "/dev/null" : options.stderrPath.c_str();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("child process: fork failed");
  if (pid_ == 0) {
    setpgid(0, 0);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(options.captureStdout ? out[1] : devnull, 1);
    const int err = open(errPath, O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(err >= 0 ? err : devnull, 2);
    if (options.passFd >= 0) dup2(options.passFd, 3);  // dup2 clears close-on-exec
    execvpe(argv[0], argv.data(), envp.data());
    // A program that cannot be executed therefore shows up as exit code 127, not as an exception.
    // _exit skips the exit handlers and stream buffers copied from the test process.
    _exit(127);
  }
  setpgid(pid_, pid_);  // also from here, so the group exists before any signal
  if (options.captureStdout) {
    // While the parent held this write end, read could never report the end of the output.
    close(out[1]);
    stdoutFd_ = out[0];
  }
}

ChildProcess::~ChildProcess() {
  if (!exitCode_) {
    Signal(SIGKILL);
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) Reap(status);
  } else {
    kill(-pid_, SIGKILL);  // what the program started may outlive it
  }
  if (stdoutFd_ >= 0) close(stdoutFd_);
}

void ChildProcess::Reap(int status) {
  // For example, a child ended by SIGKILL (9) gets 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// This may reap the child as a side effect; the stored exit code then prevents a second waitpid on
// the same pid.
bool ChildProcess::Running() {
  if (exitCode_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    Reap(status);
    return false;
  }
  return true;
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
  // Running() reaps the child the first time it finds it ended.
  if (!Eventually([this] { return !Running(); }, std::chrono::milliseconds(timeoutMs),
                  kChildPoll)) {
    return std::nullopt;
  }
  return exitCode_;
}

void ChildProcess::Signal(int signal) {
  // A negative pid addresses the group. The guard matters because the initial -1 would turn into
  // process 1.
  if (pid_ > 0) kill(-pid_, signal);
}

bool ChildProcess::WaitForGroupToEnd(int timeoutMs) {
  if (pid_ <= 0) return true;
  // The group id lives on while any member does; the leader is reaped by Wait.
  return Eventually([this] { return kill(-pid_, 0) != 0 && errno != EPERM; },
                    std::chrono::milliseconds(timeoutMs), kChildPoll);
}

bool ChildProcess::ReadSome() {
  if (stdoutFd_ < 0) return false;
  pollfd p{stdoutFd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(stdoutFd_, buffer, sizeof buffer);
  if (n <= 0) {
    close(stdoutFd_);
    stdoutFd_ = -1;
    if (!pending_.empty()) lines_.push_back(std::move(pending_));  // a last line without newline
    pending_.clear();
    return false;
  }
  pending_.append(buffer, static_cast<size_t>(n));
  size_t newline;
  while ((newline = pending_.find('\n')) != std::string::npos) {
    lines_.push_back(pending_.substr(0, newline));
    pending_.erase(0, newline + 1);
  }
  return true;
}

std::optional<std::string> ChildProcess::WaitForLine(
    const std::function<bool(const std::string&)>& match, int timeoutMs) {
  std::optional<std::string> found;
  size_t searched = 0;  // lines before this one did not match
  auto arrived = [&] {
    while (ReadSome()) {
    }
    used_.resize(lines_.size(), false);
    for (; searched < lines_.size() && !found; ++searched) {
      if (!used_[searched] && match(lines_[searched])) {
        used_[searched] = true;
        found = lines_[searched];
      }
    }
    return found.has_value() || stdoutFd_ < 0;
  };
  Eventually(arrived, std::chrono::milliseconds(timeoutMs));
  return found;
}

const std::vector<std::string>& ChildProcess::Lines() {
  while (ReadSome()) {
  }
  return lines_;
}

}  // namespace testsupport
