#pragma once
// A port of 127.0.0.1 where nothing listens: the system picks a free one for a
// socket that is closed again at once. Something may start listening there
// later (a test's server that comes up late).

namespace testsupport {

int UnusedLoopbackPort();

}  // namespace testsupport
