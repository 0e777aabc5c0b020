#pragma once
// Runs a command to its end and returns what it printed on standard output.
#include <string>
#include <vector>

namespace testsupport {

struct CommandResult {
  int exitCode = -1;
  std::string output;
};

// The whole environment is given ("NAME=value"); gives up after timeoutMs.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, int timeoutMs = 30000);

}  // namespace testsupport
