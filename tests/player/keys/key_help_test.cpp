// The key lines people read, in `velmora --help` and in the README, are the key table's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "player/app/help_text.h"
#include "player/keys/key_table.h"

namespace player {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string Trim(const std::string& s) {
  const size_t from = s.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  return s.substr(from, s.find_last_not_of(' ') + 1 - from);
}

std::string AsMarkdown(const std::vector<KeyHelpLine>& rows) {
  std::string out = "| key | does |\n|---|---|\n";
  for (const KeyHelpLine& r : rows) out += "| " + r.keys + " | " + r.does + " |\n";
  return out;
}

// The rows of the first table in the README's section "Watching".
std::vector<KeyHelpLine> ReadmeKeyTable(const std::string& readme) {
  std::vector<KeyHelpLine> rows;
  bool inSection = false;
  int tableLine = 0;
  for (const std::string& line : Lines(readme)) {
    if (line.rfind("## ", 0) == 0) {
      if (inSection) break;
      inSection = line == "## Watching";
      continue;
    }
    if (!inSection) continue;
    if (line.rfind("|", 0) != 0) {
      if (tableLine > 0) break;
      continue;
    }
    if (tableLine++ < 2) continue;  // the heading and the line under it
    std::vector<std::string> cells;
    std::istringstream in(line.substr(1));
    for (std::string cell; std::getline(in, cell, '|');) cells.push_back(Trim(cell));
    EXPECT_EQ(cells.size(), 2u) << "a row of two cells: " << line;
    rows.push_back({cells.empty() ? "" : cells[0], cells.size() < 2 ? "" : cells[1]});
  }
  return rows;
}

TEST(KeyHelp, TheReadmesKeyTableIsTheKeyTable) {
  std::ifstream file(std::string(VELMORA_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(file) << "README.md at " << VELMORA_SOURCE_DIR;
  std::stringstream readme;
  readme << file.rdbuf();
  const std::vector<KeyHelpLine> rows = ReadmeKeyTable(readme.str());
  ASSERT_FALSE(rows.empty()) << "no key table under \"## Watching\"";
  EXPECT_EQ(AsMarkdown(rows), AsMarkdown(KeyHelpLines()))
      << "README.md's key table (section Watching) and player/keys/key_table.h differ";
}

// Each key line: two spaces, the keys in a column of 22, what they do.
TEST(KeyHelp, TheHelpListsTheKeyTableInAColumn) {
  const std::vector<std::string> help = Lines(HelpText("http://channels.test/list"));
  std::vector<KeyHelpLine> listed;
  bool inKeys = false;
  for (const std::string& line : help) {
    if (line.rfind("Keys ", 0) == 0) {
      inKeys = true;
      continue;
    }
    if (!inKeys) continue;
    if (line.rfind("  ", 0) != 0) break;
    SCOPED_TRACE(line);
    ASSERT_GT(line.size(), 24u);
    EXPECT_NE(line[2], ' ');
    EXPECT_NE(line[24], ' ') << "what the keys do starts in the column";
    EXPECT_EQ(line[23], ' ');
    listed.push_back({Trim(line.substr(2, 22)), line.substr(24)});
  }
  EXPECT_EQ(AsMarkdown(listed), AsMarkdown(KeyHelpLines()));
}

}  // namespace
}  // namespace player
