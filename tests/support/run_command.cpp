#include "tests/support/run_command.h"

#include <chrono>

#include "tests/support/child_process.h"

namespace testsupport {

CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, int timeoutMs) {
  ChildOptions options;
  options.argv = argv;
  options.environment = environment;
  options.captureStdout = true;
  ChildProcess child(options);
  CommandResult result;
  // Read to the end of the output, then collect the exit code.
  child.WaitForLine([](const std::string&) { return false; }, timeoutMs);
  for (const std::string& line : child.Lines()) result.output += line + "\n";
  const auto code = child.Wait(1000);
  result.exitCode = code ? *code : -1;
  return result;
}

}  // namespace testsupport
