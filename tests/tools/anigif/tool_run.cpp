/*
 * Starts the built tool as a child process and gathers its two output pipes and exit status into a
 * ToolRun. One thread does it all: PumpUntil serves the GLib main context, where the child watch
 * records the exit, while its condition keeps emptying the pipes.
 */
#include "tests/tools/anigif/tool_run.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>

#include "platform/net/soup_download_service.h"

namespace tool_test {

namespace {

// Appends what the descriptor holds now, up to the end of the output.
void Drain(int fd, std::string& into) {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // end of output, or nothing more for now
    }
  }
}

void SetNonBlocking(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

}  // namespace

std::string ToolPath() {
  return std::string(VELMORA_BINARY_DIR) + "/tools/anigif/anigif";
}

std::vector<std::string> ToolRun::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  // "a\n\nb\n" gives "a", "" and "b": blank lines stay, and the final line end adds none.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ToolRun RunTool(const std::vector<std::string>& args, int timeoutMs) {
  std::vector<std::string> argv = {ToolPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // Taken only once argv is complete, since growing it could move the strings these pointers refer
  // to.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  ToolRun run;
  GPid pid = 0;
  int outFd = -1, errFd = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, cargv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                nullptr, &pid, nullptr, &outFd, &errFd, &error)) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << error->message;
    g_error_free(error);
    return run;
  }
  SetNonBlocking(outFd, true);
  SetNonBlocking(errFd, true);

  struct Exit {
    bool done = false;
    int status = 0;
  } exit;
  const guint watch = g_child_watch_add(
      pid,
      [](GPid, gint status, gpointer data) {
        auto* e = static_cast<Exit*>(data);
        e->status = status;
        e->done = true;
      },
      &exit);
  const bool ended = net::PumpUntil(
      [&] {
        // Emptied during the wait, or a tool that fills a pipe would block in its write and never
        // exit.
        Drain(outFd, run.out);
        Drain(errFd, run.err);
        return exit.done;
      },
      timeoutMs);
  if (!ended) {
    // Goes first: the watch points at the local exit, and the waitpid below reaps the child
    // itself. exitCode stays -1.
    g_source_remove(watch);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ADD_FAILURE() << "the tool did not end in time";
  } else {
    // Blocking again, so that Drain reads what is left through to the end of output.
    SetNonBlocking(outFd, false);
    SetNonBlocking(errFd, false);
    Drain(outFd, run.out);
    Drain(errFd, run.err);
    // Exit status 2 gives 2; death by SIGKILL (9) gives 137.
    run.exitCode = WIFEXITED(exit.status) ? WEXITSTATUS(exit.status) : 128 + WTERMSIG(exit.status);
  }
  ::close(outFd);
  ::close(errFd);
  g_spawn_close_pid(pid);
  return run;
}

}  // namespace tool_test
