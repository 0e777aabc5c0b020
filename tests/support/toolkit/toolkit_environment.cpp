/*
 * Starts GStreamer and GTK at most once per process. Function-local statics keep the outcome, so a
 * failed start is not retried.
 */
#include "tests/support/toolkit/toolkit_environment.h"

#include <gst/gst.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <memory>

#include "tests/support/xvfb_display.h"

namespace testsupport {

bool EnsureGStreamer() {
  static const bool ready = [] {
    // The player's audio goes nowhere in tests.
    setenv("VELMORA_AUDIO_SINK", "fakesink", 1);
    return gst_init_check(nullptr, nullptr, nullptr) != FALSE;
  }();
  return ready;
}

bool EnsureToolkit() {
  static const bool ready = [] {
    // Static, so the X server outlives this lambda and serves GTK for the rest of the process.
    static std::unique_ptr<XvfbDisplay> display;
    try {
      display = std::make_unique<XvfbDisplay>();
    } catch (...) {
      return false;
    }
    // The environment must be ready before gtk_init_check, which reads DISPLAY.
    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (!gtk_init_check(nullptr, nullptr)) return false;
    return EnsureGStreamer();
  }();
  return ready;
}

}  // namespace testsupport
