#include "command.h"

#include <algorithm>

namespace anigif_tool {

namespace {
// Filled while static objects are constructed, before main runs.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

CommandRegistration::CommandRegistration(const Command& command) {
  Registry().push_back(command);
}

std::vector<Command> Commands() {
  std::vector<Command> sorted = Registry();
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Command& a, const Command& b) { return a.order < b.order; });
  return sorted;
}

}  // namespace anigif_tool
