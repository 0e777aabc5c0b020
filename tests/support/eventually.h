#pragma once
// The one way tests wait for something that happens on the GLib main loop:
// the default main context runs until the condition holds or the deadline of
// real time passes. Nothing is timed by it; the deadline only ends a test that
// would otherwise hang.
#include <chrono>
#include <functional>

namespace testsupport {

// Runs the default main context until condition() holds; returns it, false
// once the timeout has passed without it.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the default main context for the period and says whether condition()
// held all along: for what must not happen (a timer that fires after it was
// removed, a second message), checked at every turn of the loop.
bool Holds(const std::function<bool()>& condition, std::chrono::milliseconds period);

}  // namespace testsupport
