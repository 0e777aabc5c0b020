#pragma once
// The built `anigif` tool run as a program by its tests: to its end, with what
// it printed on each stream and how it exited.
#include <string>
#include <vector>

namespace tool_test {

// Where the build puts the tool.
std::string ToolPath();

struct ToolRun {
  int exitCode = -1;  // 128 + the signal when a signal ended it
  std::string out, err;

  // Standard output and standard error together.
  std::string Output() const { return out + err; }
  // Standard output's lines, without their line ends.
  std::vector<std::string> Lines() const;
};

// Runs the tool with the arguments (standard input /dev/null), serving this
// thread's GLib main context until it ends, so that a server on 127.0.0.1 in
// the test process can answer it. A failure is added when it cannot start or
// does not end within timeoutMs (it is then killed).
ToolRun RunTool(const std::vector<std::string>& args, int timeoutMs = 60000);

}  // namespace tool_test
