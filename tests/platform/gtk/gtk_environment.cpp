/*
 * Starts a virtual X server, points the process environment at it and opens GTK there once, then
 * steps the default main context against a monotonic deadline.
 */
#include "tests/platform/gtk/gtk_environment.h"

#include <gtk/gtk.h>
#include <stdlib.h>

#include <memory>

#include "tests/support/xvfb_display.h"

namespace gtktest {

bool EnsureGtk() {
  // The static initialiser runs once, so a failed start is remembered too.
  static const bool ready = [] {
    static std::unique_ptr<testsupport::XvfbDisplay> display;
    try {
      display = std::make_unique<testsupport::XvfbDisplay>();
    } catch (...) {
      return false;
    }
    // Must precede gtk_init_check, which connects to the display named here.
    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    return gtk_init_check(nullptr, nullptr) != FALSE;
  }();
  return ready;
}

bool Pump(const std::function<bool()>& done, int timeoutMs) {
  const gint64 end = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() >= end) return false;
    // Sleeping when nothing was dispatched keeps the wait from spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

void PumpFor(int ms) {
  Pump([] { return false; }, ms);
}

}  // namespace gtktest
