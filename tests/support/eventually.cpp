#include "tests/support/eventually.h"

#include <glib.h>

#include <algorithm>

namespace testsupport {

namespace {

gint64 Microseconds(std::chrono::milliseconds ms) {
  return gint64{ms.count()} * 1000;
}

// Serves the default main context until it dispatched something or the time
// `until` has come. Sleeps no longer than a millisecond at a time, so an event
// of the loop, or a condition set by another thread, is still seen promptly.
void ServeUntil(gint64 until) {
  while (!g_main_context_iteration(nullptr, FALSE)) {
    const gint64 left = until - g_get_monotonic_time();
    if (left <= 0) return;
    g_usleep(static_cast<gulong>(std::min<gint64>(left, 1000)));
  }
}

}  // namespace

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds poll) {
  const gint64 end = g_get_monotonic_time() + Microseconds(timeout);
  while (!condition()) {
    const gint64 now = g_get_monotonic_time();
    if (now >= end) return condition();
    ServeUntil(std::min(end, now + std::max<gint64>(Microseconds(poll), 1000)));
  }
  return true;
}

bool Holds(const std::function<bool()>& condition, std::chrono::milliseconds period,
           std::chrono::milliseconds poll) {
  const gint64 end = g_get_monotonic_time() + Microseconds(period);
  for (gint64 now = g_get_monotonic_time(); now < end; now = g_get_monotonic_time()) {
    if (!condition()) return false;
    ServeUntil(std::min(end, now + std::max<gint64>(Microseconds(poll), 1000)));
  }
  return condition();
}

}  // namespace testsupport
