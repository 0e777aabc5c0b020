#pragma once
// Status lines for the window tests and benchmarks: with VELMORA_TEST_STATUS=1
// in the environment the program reports what it did on standard output, one
// "velmora-status: EVENT [VALUE]" line each, flushed at once. Otherwise silent.
#include <string_view>

namespace player {

class TestStatus {
 public:
  // Reads the environment once.
  static TestStatus& Get();
  bool enabled() const { return enabled_; }
  void Report(std::string_view event, std::string_view value = {}) const;

 private:
  TestStatus();
  bool enabled_;
};

}  // namespace player
