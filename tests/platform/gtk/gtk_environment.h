#pragma once
// GTK for the host tests: one X server of the test program's own (Xvfb) and
// GTK opened on it once, plus pumping the GLib main context with a time limit.
#include <functional>

namespace gtktest {

// Starts the server and opens GTK on first use; false when either fails.
bool EnsureGtk();

// Runs the main context until done() or timeoutMs of real time pass; returns done().
bool Pump(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs whatever is ready now, and for the given time.
void PumpFor(int ms);

}  // namespace gtktest
