// The key lines people read, in `velmora --help`, the README and the manual
// page, are the key table's.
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

std::string SourceFile(const std::string& relative) {
  std::ifstream file(std::string(VELMORA_SOURCE_DIR) + "/" + relative);
  EXPECT_TRUE(file) << relative << " in " << VELMORA_SOURCE_DIR;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The keys of each entry of the manual page's KEYS section, as the help
// writes them: ".BR F \" or \" Enter" is "F or Enter".
std::vector<std::string> ManualPageKeys(const std::string& page) {
  std::vector<std::string> keys;
  bool inSection = false;
  bool entryNext = false;
  for (const std::string& line : Lines(page)) {
    if (line.rfind(".SH ", 0) == 0) {
      if (inSection) break;
      inSection = line == ".SH KEYS";
      continue;
    }
    if (!inSection) continue;
    if (line.rfind(".TP", 0) == 0) {
      entryNext = true;
      continue;
    }
    if (!entryNext) continue;
    entryNext = false;
    // The macro's arguments, joined: spaces part them, quotes keep theirs.
    std::string joined;
    bool quoted = false;
    for (char c : line.substr(line.find(' ') + 1)) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c != ' ' || quoted) {
        joined += c;
      }
    }
    keys.push_back(joined);
  }
  return keys;
}

TEST(KeyHelp, TheManualPageNamesTheKeysOfTheKeyTable) {
  std::vector<std::string> expected;
  for (const KeyHelpLine& line : KeyHelpLines()) expected.push_back(line.keys);
  EXPECT_EQ(ManualPageKeys(SourceFile("docs/man/velmora.1")), expected)
      << "docs/man/velmora.1's KEYS and player/keys/key_table.h differ";
}

TEST(KeyHelp, TheReadmesKeyTableIsTheKeyTable) {
  const std::vector<KeyHelpLine> rows = ReadmeKeyTable(SourceFile("README.md"));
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
