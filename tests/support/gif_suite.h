#pragma once
// The independent GIF suite: the test-suite folder of the public repository
// robert-ancell/pygif. Its files are not ours to commit, so it lives outside
// the repository. The CMake setting VELMORA_GIF_SUITE names its folder when the
// tests are built; the environment variable VELMORA_GIF_SUITE, when set,
// overrides it when they run. Without the suite, a test that needs it skips
// with a reason that starts "GIF suite absent"; with it, every such test runs,
// and whatever else such a test needs and lacks fails it instead.
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// The suite's folder, or "" when the folder looked in holds no TESTS list.
std::string GifSuiteFolder();
// The folder looked in, present or not.
std::string GifSuiteSearchedFolder();
// "GIF suite absent: ..." with the folder looked in and how to point at one.
std::string GifSuiteAbsentMessage();

}  // namespace testsupport

// Ends the test (or its SetUp) as skipped when the suite is absent.
#define VELMORA_SKIP_WITHOUT_GIF_SUITE()                      \
  do {                                                        \
    if (::testsupport::GifSuiteFolder().empty()) {            \
      GTEST_SKIP() << ::testsupport::GifSuiteAbsentMessage(); \
    }                                                         \
  } while (false)

// Something else a suite test needs (a tool, a file): missing, it skips the
// test only while the suite itself is absent, and fails it once it is present.
#define VELMORA_SUITE_TEST_NEEDS(condition, what)                                 \
  do {                                                                            \
    if (!(condition)) {                                                           \
      if (!::testsupport::GifSuiteFolder().empty()) {                             \
        FAIL() << what << " is missing, so a GIF suite test cannot run";          \
      }                                                                           \
      GTEST_SKIP() << ::testsupport::GifSuiteAbsentMessage() << "; also " << what \
                   << " is missing";                                              \
    }                                                                             \
  } while (false)
