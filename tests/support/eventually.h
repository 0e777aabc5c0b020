#pragma once
// The one way tests wait for something: the condition is checked until it
// holds or the deadline of real time passes, and the default GLib main context
// is served in between, so events of the test's own loop are dispatched while
// it waits (with no loop activity it simply sleeps). Nothing is timed by it;
// the deadline only ends a test that would otherwise hang.
#include <chrono>
#include <functional>

namespace testsupport {

// Checks condition() until it holds; returns it, false once the timeout has
// passed without it. It is checked after every event dispatched and at the
// latest every `poll` while the loop is idle: a costly check (one that runs a
// program or asks the X server) asks for a longer poll.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10),
                std::chrono::milliseconds poll = std::chrono::milliseconds(1));

// Serves the main context for the period and says whether condition() held
// all along: for what must not happen (a timer that fires after it was
// removed, a second message), checked as often as Eventually checks.
bool Holds(const std::function<bool()>& condition, std::chrono::milliseconds period,
           std::chrono::milliseconds poll = std::chrono::milliseconds(1));

}  // namespace testsupport
