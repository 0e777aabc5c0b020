// scripts/test-summary: the last line of scripts/test, counting skipped tests
// and their reasons from the JUnit files ctest writes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

// One test case as ctest writes it: a skipped one carries gtest's output.
std::string Case(const std::string& name, const std::string& skipReason = "") {
  // An empty reason stands for a test that ran, so a skipped case needs a reason that is not
  // empty.
  if (skipReason.empty()) {
    return "<testcase name=\"" + name +
           "\" status=\"run\"><system-out>[  PASSED  ] 1 test.</system-out></testcase>\n";
  }
  // The skipped element's message is the same for every skip. The reason itself stands only in the
  // output, between the "Skipped" line and the "[  SKIPPED ]" line, and the script has to take it
  // from there. Names and reasons are put in unescaped, so they must not contain < or &.
  return "<testcase name=\"" + name +
         "\" status=\"notrun\"><skipped message=\"SKIP_REGULAR_EXPRESSION_MATCHED\" />"
         "<system-out>[ RUN      ] " +
         name + "\n/src/tests/x_test.cpp:12: Skipped\n" + skipReason + "\n[  SKIPPED ] " + name +
         " (0 ms)\n</system-out></testcase>\n";
}

// The suite element carries no totals, so the script can only get its numbers from the test cases
// themselves.
std::string Suite(const std::vector<std::string>& cases) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"Velmora\">\n";
  for (const auto& c : cases) out += c;
  return out + "</testsuite>\n";
}

const std::string kAbsent =
    "GIF suite absent: no TESTS list in '/x' (point VELMORA_GIF_SUITE at the test-suite folder "
    "of robert-ancell/pygif; see README)";
// Has a further detail behind the same beginning, yet is expected to count under the same reason
// as kAbsent. It is built from kAbsent, which therefore has to be defined above it.
const std::string kAbsentAndMore = kAbsent + "; also ImageMagick's convert is missing";
const std::string kBecause =
    "because the GIF suite is absent (README: point VELMORA_GIF_SUITE at the test-suite folder "
    "of robert-ancell/pygif)";

struct SummaryCase {
  const char* name;
  std::vector<std::string> build, asan;  // empty: that build wrote no file
  std::string expected;
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
  *os << c.name;
}

class TestSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(TestSummaryTest, OneLineWithTheCountAndTheReasons) {
  const SummaryCase& c = GetParam();
  const testsupport::TempFolder folder("velmora-summary");
  const std::string& dir = folder.path();
  // A build without cases gets no file, but the command below names its path all the same, so the
  // script meets a file that does not exist.
  if (!c.build.empty()) std::ofstream(dir + "/build.xml") << Suite(c.build);
  if (!c.asan.empty()) std::ofstream(dir + "/asan.xml") << Suite(c.asan);
  const auto r =
      testsupport::RunCommand({"python3", std::string(VELMORA_SOURCE_DIR) + "/scripts/test-summary",
                               "build=" + dir + "/build.xml", "build-asan=" + dir + "/asan.xml"},
                              testsupport::EnvironmentWith({}));
  // Skipped tests and a missing results file are reported in the text only; the exit code stays 0.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, c.expected + "\n");
}

// With the suite absent in both builds, 3 + 3 cases give 6 tests, and 2 + 2 skips, one of them
// with the longer message, give a single reason counted 4 times. In the next case the X server
// reason comes first with 3, although the suite's reason stands earlier in the file. A build
// without results is left out of the counts in parentheses and named at the end instead.
INSTANTIATE_TEST_SUITE_P(
    Results, TestSummaryTest,
    ::testing::Values(
        SummaryCase{"NothingSkipped",
                    {Case("A.a"), Case("A.b")},
                    {Case("A.a"), Case("A.b")},
                    "test-summary: no test skipped (4 tests)"},
        SummaryCase{"SuiteAbsentInBothBuilds",
                    {Case("A.a"), Case("S.x", kAbsent), Case("S.y", kAbsentAndMore)},
                    {Case("A.a"), Case("S.x", kAbsent), Case("S.y", kAbsent)},
                    "test-summary: 4 of 6 tests skipped (build 2, build-asan 2): 4 " + kBecause},
        SummaryCase{
            "ReasonsCountedApartMostFirst",
            {Case("S.x", kAbsent), Case("G.x", "no X server (Xvfb) for GTK"),
             Case("G.y", "no X server (Xvfb) for GTK"), Case("G.z", "no X server (Xvfb) for GTK")},
            {Case("A.a")},
            "test-summary: 4 of 5 tests skipped (build 4, build-asan 0): 3 no X server "
            "(Xvfb) for GTK; 1 " +
                kBecause},
        SummaryCase{"ABuildThatNeverRanIsNamed",
                    {Case("S.x", kAbsent)},
                    {},
                    "test-summary: 1 of 1 tests skipped (build 1): 1 " + kBecause +
                        " [no results from build-asan]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
