/*
 * Settles once, from the environment, whether reporting is on, and then writes each report as one
 * complete line.
 */
#include "player/test_status.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace player {

TestStatus::TestStatus() {
  const char* value = std::getenv("VELMORA_TEST_STATUS");
  enabled_ = value != nullptr && std::string_view(value) == "1";
}

TestStatus& TestStatus::Get() {
  static TestStatus status;
  return status;
}

void TestStatus::Report(std::string_view event, std::string_view value) const {
  if (!enabled_) return;
  std::string line = "velmora-status: ";
  line += event;
  if (!value.empty()) {
    line += ' ';
    // One line per report, whatever the value holds.
    for (char c : value) line += (c == '\n' || c == '\r') ? ' ' : c;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  // Output to a pipe is buffered in blocks, so without the flush a waiting reader would get the
  // line late.
  std::fflush(stdout);
}

}  // namespace player
