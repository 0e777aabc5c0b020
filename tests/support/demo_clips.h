#pragma once
// The demo's channels as the set-up makes them (scripts/setup-clips: WebM
// clips, a two-language Matroska clip and an HLS recording), with the demo's
// channel lists beside them, in a folder made once per test program and
// removed when it exits. The clips are short, so tests that play to an end
// do not wait long.
#include <string>

namespace testsupport {

inline constexpr int kDemoClipSeconds = 8;

// The folder to serve (DemoServer): tv/ and clips/. Throws std::runtime_error
// when the clips cannot be made.
const std::string& DemoClipsRoot();

}  // namespace testsupport
