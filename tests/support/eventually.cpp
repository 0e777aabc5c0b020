#include "tests/support/eventually.h"

#include <glib.h>

namespace testsupport {

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const gint64 end = g_get_monotonic_time() + gint64{timeout.count()} * 1000;
  while (!condition()) {
    if (g_get_monotonic_time() >= end) return condition();
    // Blocks no longer than a millisecond when nothing is ready, so a
    // condition set by another thread is still seen promptly.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

bool Holds(const std::function<bool()>& condition, std::chrono::milliseconds period) {
  const gint64 end = g_get_monotonic_time() + gint64{period.count()} * 1000;
  while (g_get_monotonic_time() < end) {
    if (!condition()) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return condition();
}

}  // namespace testsupport
