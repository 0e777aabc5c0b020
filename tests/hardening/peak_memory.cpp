/*
 * Measures how far some work raises peak resident memory by running it in a forked child. The
 * work's result returns as the exit code and the rise in kB through a pipe. The parent waits on
 * the pipe first, up to the timeout, then reaps the child.
 */
#include "tests/hardening/peak_memory.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace hardening {

int64_t PeakResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // stoll skips the blanks after the label and stops before the unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

ChildOutcome RunMeasuredInChild(const std::function<int()>& work, int timeoutMs) {
  ChildOutcome out;
  int fds[2];
  if (pipe(fds) != 0) {
    out.error = std::string("pipe: ") + std::strerror(errno);
    return out;
  }
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    out.error = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return out;
  }
  if (pid == 0) {
    close(fds[0]);
    const int64_t before = PeakResidentKb();
    const int code = work();
    const int64_t rise = PeakResidentKb() - before;
    const ssize_t written = write(fds[1], &rise, sizeof rise);
    _exit(written == static_cast<ssize_t>(sizeof rise) ? code : 254);
  }
  // While the parent held this write end, a child's early death would not wake the poll.
  close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  int64_t rise = -1;
  if (poll(&p, 1, timeoutMs) > 0 && read(fds[0], &rise, sizeof rise) == sizeof rise) {
    out.peakRiseKb = rise;
  }
  close(fds[0]);
  int status = 0;
  if (out.peakRiseKb < 0) {
    // Nothing reported in time: the child hangs or died; make sure it is gone.
    kill(pid, SIGKILL);
    out.error = "the child reported no measurement";
  }
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) {
    out.exited = true;
    out.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    out.error = "the child died of signal " + std::to_string(WTERMSIG(status));
  }
  return out;
}

}  // namespace hardening
