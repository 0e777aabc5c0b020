// scripts/run's choice of address: the bundled demo only when the user has set
// no channel-list address; otherwise exactly the address the player itself
// would use (checked against the built player's own --help).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// For the two variables, nullopt leaves the variable out of the environment while "" exports it
// empty; the script has to treat both as not set.
struct AddressCase {
  const char* name;
  std::optional<std::string> urlVariable;   // VELMORA_CHANNEL_LIST_URL
  std::optional<std::string> hostVariable;  // VELMORA_CHANNEL_LIST_HOST
  std::optional<std::string> configText;    // velmora.conf; none: no file
  bool configInXdgFolder;                   // else under HOME/.config (XDG_CONFIG_HOME unset)
  bool expectDemo;
};

// googletest finds this by its name and argument type; without it, a failing case would be shown
// as the raw bytes of the struct.
void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << c.name;
}

const AddressCase kCases[] = {
    {"NothingSet", std::nullopt, std::nullopt, std::nullopt, true, true},
    {"EmptyVariables", "", "", std::nullopt, true, true},
    {"UrlVariable", "http://tv.example:9000/list.html", std::nullopt, std::nullopt, true, false},
    {"UrlInConfig", std::nullopt, std::nullopt, "url=http://10.0.0.7/channels\n", true, false},
    {"UrlInConfigUnderHome", std::nullopt, std::nullopt, "url=http://10.0.0.8/c\n", false, false},
    {"VariableBeatsConfig", "http://first.example/", std::nullopt, "url=http://second.example/\n",
     true, false},
    {"EmptyVariableFallsToConfig", "", std::nullopt, "url=http://second.example/\n", true, false},
    {"SpacesCrLfAndComments", std::nullopt, std::nullopt,
     "# my list\r\n\r\n  url  =  http://spaced.example/x  \r\n#url=http://no.example/\r\n", true,
     false},
    {"LastUrlWins", std::nullopt, std::nullopt, "url=http://a.example/\nurl=http://b.example/\n",
     true, false},
    {"LaterEmptyUrlCountsAsNone", std::nullopt, std::nullopt, "url=http://a.example/\nurl=\n", true,
     true},
    {"OnlyCommentsAndOtherKeys", std::nullopt, std::nullopt, "# url=http://x/\nurls=http://y/\n",
     true, true},
    {"UrlWithoutNewlineAtEnd", std::nullopt, std::nullopt, "url=http://last.example/", true, false},
    {"HostVariable", std::nullopt, "192.168.1.20:8080", std::nullopt, true, false},
    {"HostInConfig", std::nullopt, std::nullopt, "host=tv.lan:81\n", true, false},
    {"UrlInConfigBeatsHostVariable", std::nullopt, "h.example", "url=http://u.example/\n", true,
     false},
    {"OversizedConfigIsNotRead", std::nullopt, std::nullopt,
     "url=http://big.example/\n" + std::string(70 * 1024, '#'), true, true},
};

class RunAddressTest : public ::testing::TestWithParam<AddressCase> {
 protected:
  std::vector<std::string> Environment(const AddressCase& c) const {
    const std::string home = root_.Path("home");
    const std::string xdg = root_.Path("config");
    const std::string configHome = c.configInXdgFolder ? xdg : home + "/.config";
    // Made even for a case without config text, so that such a case tests a missing file in an
    // existing folder.
    fs::create_directories(configHome + "/velmora");
    if (c.configText) std::ofstream(configHome + "/velmora/velmora.conf") << *c.configText;
    // Replaces or removes whatever the caller's environment holds, so the settings of whoever runs
    // the tests cannot leak into a case. With XDG_CONFIG_HOME removed, the file is to be found
    // through HOME.
    std::vector<std::pair<std::string, std::string>> vars = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", c.configInXdgFolder ? xdg : ""},
        {"VELMORA_CHANNEL_LIST_URL", ""},
        {"VELMORA_CHANNEL_LIST_HOST", ""},
    };
    std::vector<std::string> env = testsupport::EnvironmentWith(vars);
    // An empty value removes a variable above; an exported empty one is set here.
    if (c.urlVariable) env.push_back("VELMORA_CHANNEL_LIST_URL=" + *c.urlVariable);
    if (c.hostVariable) env.push_back("VELMORA_CHANNEL_LIST_HOST=" + *c.hostVariable);
    return env;
  }

  testsupport::TempFolder root_{"velmora-run-address"};
};

// Without a newline, find returns npos and substr gives the whole text.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The address the player reports in its help: "This run would use: ADDRESS".
std::string PlayerAddress(const std::vector<std::string>& env) {
  const auto help = testsupport::RunCommand({VELMORA_PLAYER_BINARY, "--help"}, env);
  // A fatal assertion cannot be used in a function that returns a value, so a failure is recorded
  // here and the function goes on.
  EXPECT_EQ(help.exitCode, 0);
  const std::string head = "This run would use: ";
  const auto at = help.output.find(head);
  // This text is no address, so the caller's comparison fails and shows the reason.
  if (at == std::string::npos) return "(no address in the help)";
  return FirstLine(help.output.substr(at + head.size()));
}

TEST_P(RunAddressTest, DemoOnlyWithoutAnAddressOtherwiseThePlayersOwn) {
  const AddressCase& c = GetParam();
  // Script and player get the same environment and the same config file, so any difference between
  // their answers is one of rules, not of input.
  const std::vector<std::string> env = Environment(c);
  const auto run = testsupport::RunCommand(
      {"bash", std::string(VELMORA_SOURCE_DIR) + "/scripts/run", "--print-address"}, env);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string chosen = FirstLine(run.output);
  const std::string player = PlayerAddress(env);
  // The table holds no expected address. For demo cases the player's fallback shows that it found
  // no setting either; for the others the player's own answer is the reference, so a case fails
  // when the two read the settings differently.
  if (c.expectDemo) {
    EXPECT_EQ(chosen, "demo");
    // Nothing of the user's: the player would fall back to its built-in default.
    EXPECT_EQ(player, "http://127.0.0.1:8080/tv/tree.asp");
  } else {
    EXPECT_EQ(chosen, player) << "scripts/run must start the player on the address it uses";
    // Keeps the case from passing if both sides came to say "demo".
    EXPECT_NE(chosen, "demo");
  }
}

// The case's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Settings, RunAddressTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunScriptTest, AnUnknownArgumentIsRefusedBeforeAnythingIsBuilt) {
  const auto run = testsupport::RunCommand(
      {"bash", std::string(VELMORA_SOURCE_DIR) + "/scripts/run", "--no-such-flag"},
      testsupport::EnvironmentWith({}));
  EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
