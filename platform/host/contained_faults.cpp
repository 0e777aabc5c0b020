#include "platform/host/contained_faults.h"

#include <cstdio>

namespace host {

void ContainedFaults::Note(const char* where, const char* what) noexcept {
  ++count_;
  if (count_ != 1) return;
  // One report is enough to find the fault; a paint or a timer that fails
  // every time would otherwise flood the terminal.
  std::fprintf(stderr, "velmora: contained a fault in %s: %s (later ones are counted only)\n",
               where, what);
  try {
    first_ = std::string(where) + ": " + what;
  } catch (...) {
    // Without memory for the text the count still tells.
  }
}

}  // namespace host
