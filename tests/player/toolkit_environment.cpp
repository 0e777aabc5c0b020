/*
 * Starts the X server, GTK and GStreamer on the first call and keeps the outcome, failure
 * included, for later calls; the static display keeps the server running after the lambda returns.
 */
#include "tests/player/toolkit_environment.h"

#include <gst/gst.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <memory>

#include "tests/support/xvfb_display.h"

namespace player {

bool EnsureToolkit() {
  static const bool ready = [] {
    static std::unique_ptr<testsupport::XvfbDisplay> display;
    try {
      display = std::make_unique<testsupport::XvfbDisplay>();
    } catch (...) {
      return false;
    }
    // Set before gtk_init_check, which reads DISPLAY to connect.
    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("VELMORA_AUDIO_SINK", "fakesink", 1);
    if (!gtk_init_check(nullptr, nullptr)) return false;
    gst_init(nullptr, nullptr);
    return true;
  }();
  return ready;
}

}  // namespace player
