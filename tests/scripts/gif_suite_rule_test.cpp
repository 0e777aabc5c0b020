// The rule scripts/test relies on: a test that needs the GIF suite skips only
// while the suite is absent; with the suite present, a missing prerequisite
// fails it instead of skipping it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "tests/support/gif_suite.h"
#include "tests/support/temp_folder.h"

namespace {

// The failing macro sits in a plain function because EXPECT_FATAL_FAILURE cannot run a statement
// that uses the fixture's members or the test's local variables.
void NeedsAMissingTool() {
  VELMORA_SUITE_TEST_NEEDS(false, "the frobnicator");
}
// A skip that returns from its function leaves only this helper, so the test can go on and look at
// IsSkipped() itself.
void NeedsThePresentSuite() {
  VELMORA_SKIP_WITHOUT_GIF_SUITE();
}

class GifSuiteRuleTest : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so a leftover value would point later tests at
  // this fixture's folder.
  void TearDown() override { unsetenv("VELMORA_GIF_SUITE"); }
  const testsupport::TempFolder folder_{"velmora-suite-rule"};
  // Members are initialized in declaration order, so this reference has to stay below folder_.
  const std::string& dir_ = folder_.path();
};

TEST_F(GifSuiteRuleTest, APresentSuiteIsFoundThroughTheVariableAndNothingSkips) {
  std::ofstream(dir_ + "/TESTS") << "animation\n";
  setenv("VELMORA_GIF_SUITE", dir_.c_str(), 1);
  EXPECT_EQ(testsupport::GifSuiteFolder(), dir_);
  NeedsThePresentSuite();
  EXPECT_FALSE(IsSkipped());
}

TEST_F(GifSuiteRuleTest, WithTheSuitePresentAMissingPrerequisiteFails) {
  std::ofstream(dir_ + "/TESTS") << "animation\n";
  setenv("VELMORA_GIF_SUITE", dir_.c_str(), 1);
  EXPECT_FATAL_FAILURE(NeedsAMissingTool(),
                       "the frobnicator is missing, so a GIF suite test cannot run");
  EXPECT_FALSE(IsSkipped());
}

TEST_F(GifSuiteRuleTest, AFolderWithoutItsTestsListIsNoSuite) {
  std::ofstream(dir_ + "/animation.gif") << "GIF89a";
  setenv("VELMORA_GIF_SUITE", dir_.c_str(), 1);
  EXPECT_EQ(testsupport::GifSuiteFolder(), "");
  EXPECT_EQ(testsupport::GifSuiteSearchedFolder(), dir_);
  const std::string message = testsupport::GifSuiteAbsentMessage();
  // rfind with position 0 matches only at the start, so this asks for a prefix.
  EXPECT_EQ(message.rfind("GIF suite absent", 0), 0u) << message;
  EXPECT_NE(message.find(dir_), std::string::npos) << message;
  EXPECT_NE(message.find("robert-ancell/pygif"), std::string::npos) << message;
}

}  // namespace
