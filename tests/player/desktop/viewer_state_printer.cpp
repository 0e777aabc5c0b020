/*
 * Shortens a ViewerState for GoogleTest's failure messages. GoogleTest finds the PrintTo overloads
 * by argument-dependent lookup, so they must stay in the namespace of the types they print,
 * outside the unnamed one. The state's overload hands each list to the ListState one; both rely on
 * PrintItems to limit how many entries show and on PrintText to quote and cut each string.
 */
#include "tests/player/desktop/viewer_state_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace player {

namespace {

constexpr std::size_t kShownBytes = 48;
constexpr std::size_t kShownItems = 4;

void PrintText(const std::string& text, std::ostream* out) {
  if (text.size() <= kShownBytes) {
    *out << ::testing::PrintToString(text);
  } else {
    *out << ::testing::PrintToString(text.substr(0, kShownBytes)) << "...(" << text.size()
         << " bytes)";
  }
}

template <typename T, typename PrintItem>
void PrintItems(const std::vector<T>& items, std::ostream* out, PrintItem print) {
  *out << "[";
  for (std::size_t i = 0; i < items.size() && i < kShownItems; ++i) {
    if (i > 0) *out << ", ";
    print(items[i]);
  }
  // The count is the full size, not what was left out: five items show four, then "... 5 in all".
  if (items.size() > kShownItems) *out << ", ... " << items.size() << " in all";
  *out << "]";
}

}  // namespace

void PrintTo(const ListState& list, std::ostream* out) {
  *out << "{last ";
  PrintText(list.lastChannel, out);
  *out << ", favourites ";
  PrintItems(list.favourites, out, [&](const std::string& item) { PrintText(item, out); });
  *out << "}";
}

void PrintTo(const ViewerState& state, std::ostream* out) {
  *out << "lists ";
  PrintItems(state.lists, out, [&](const auto& entry) {
    PrintText(entry.first, out);
    *out << ": ";
    PrintTo(entry.second, out);
  });
  *out << "; audio ";
  PrintItems(state.audioLanguages, out, [&](const auto& entry) {
    PrintText(entry.first, out);
    *out << ": ";
    PrintText(entry.second, out);
  });
}

}  // namespace player
