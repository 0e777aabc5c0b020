#pragma once
// The toolkit for tests that run GTK or GStreamer inside the test program:
// GTK on a virtual X server of the program's own, GStreamer with a silent
// audio sink. Each is started once per test program.

namespace testsupport {

// GStreamer only, with no display: for the playback engine's tests.
// False when GStreamer cannot start.
bool EnsureGStreamer();

// GTK on its own X server, and GStreamer; false when no X server could be
// started or GTK could not open it.
bool EnsureToolkit();

}  // namespace testsupport
