/*
 * Keeps the viewer's record in order of recency and turns it into bounded key-file text and back.
 * TouchList and SetAudioLanguage put the newest entry first, FormatViewerState writes the groups
 * in that order and ParseViewerState appends them as they come, so the order survives without
 * being stored as a value. Both directions apply the same IsKeepable tests, but formatting drops
 * entries silently while parsing notes the reason in Problems. Measure prices each entry and
 * Budget decides whether it still fits.
 */
#include "player/desktop/viewer_state.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_set>

namespace player {

namespace {

// The file's layout: a [Velmora] group with the version, so that a foreign
// file is told apart, then a group per list and per audio choice. Group names
// are only numbers: an address cannot always be one.
constexpr const char* kProgramGroup = "Velmora";
constexpr const char* kVersionKey = "version";
// Raising this makes ParseViewerState refuse files of the former number: it reports an unknown
// version and reads none of their lists or audio choices.
constexpr int kVersion = 1;
constexpr std::string_view kListGroup = "List ";
constexpr std::string_view kAudioGroup = "Audio ";
constexpr const char* kAddressKey = "address";
constexpr const char* kLastKey = "last";
constexpr const char* kFavouritesKey = "favourites";
constexpr const char* kChannelKey = "channel";
constexpr const char* kLanguageKey = "language";
constexpr const char* kTopComment =
    " velmora: what the player remembers of the viewer (last channel, favourites, audio "
    "language).\n Rewritten by the player as it goes.";

// What the text form costs, counted so that the file keeps within
// kMaxStateBytes without formatting it twice: a value costs what GKeyFile
// makes of it (its escapes included), a line adds at most kLineCost (its key,
// '=' and the line end), a group at most kGroupCost (its header and the blank
// line before it).
constexpr std::size_t kLineCost = 16;
// The longest header, [Audio 200], takes 13 bytes with its line end and blank line; the longest
// key, favourites, takes 12 of kLineCost's 16. Longer names must still fit.
constexpr std::size_t kGroupCost = 32;
constexpr std::size_t kPreambleCost = 256;

struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// A key file of one value, to measure it escaped.
class Measure {
 public:
  // The value a\b is stored as a\\b, so it counts 4 + 16 = 20 bytes. Each call overwrites the same
  // key, so one Measure serves for many values.
  std::size_t Line(const std::string& value) {
    g_key_file_set_string(file_.get(), "m", "m", value.c_str());
    return Raw() + kLineCost;
  }
  // With its separator.
  std::size_t ListItem(const std::string& item) {
    const gchar* items[] = {item.c_str()};
    g_key_file_set_string_list(file_.get(), "m", "m", items, 1);
    return Raw();
  }

 private:
  std::size_t Raw() {
    gchar* raw = g_key_file_get_value(file_.get(), "m", "m", nullptr);
    const std::size_t length = raw == nullptr ? 0 : std::strlen(raw);
    g_free(raw);
    return length;
  }
  KeyFile file_{g_key_file_new()};
};

class Budget {
 public:
  explicit Budget(std::size_t bytes) : left_(bytes) {}
  // Takes the whole amount or nothing: a refusal leaves the rest for a smaller entry. Comparing
  // before subtracting keeps the unsigned count from wrapping.
  bool Take(std::size_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  std::size_t left_;
};

bool IsPlainText(std::string_view text, std::size_t maxBytes) {
  if (text.empty() || text.size() > maxBytes) return false;
  // Read as unsigned, since where char is signed the bytes of non-ASCII letters would be negative
  // and count as control bytes; they are left to the UTF-8 check below.
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// Distinct problems in the order met, for the one line that reports them.
class Problems {
 public:
  void Add(std::string_view what) {
    if (std::find(seen_.begin(), seen_.end(), what) == seen_.end()) seen_.emplace_back(what);
  }
  std::string Text() const {
    std::string text;
    for (const std::string& what : seen_) text += (text.empty() ? "" : "; ") + what;
    return text;
  }

 private:
  std::vector<std::string> seen_;
};

std::optional<std::string> ReadString(GKeyFile* file, const char* group, const char* key) {
  gchar* value = g_key_file_get_string(file, group, key, nullptr);
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  g_free(value);
  return text;
}

std::optional<std::vector<std::string>> ReadStringList(GKeyFile* file, const char* group,
                                                       const char* key) {
  gsize count = 0;
  gchar** values = g_key_file_get_string_list(file, group, key, &count, nullptr);
  if (values == nullptr) return std::nullopt;
  std::vector<std::string> items(values, values + count);
  g_strfreev(values);
  return items;
}

// Adds the group to the state only at the end. Without a usable, new address the whole group is
// dropped; a bad last channel or favourite costs only itself.
void ReadList(GKeyFile* file, const char* group, ViewerState& state, Problems& problems) {
  const std::optional<std::string> address = ReadString(file, group, kAddressKey);
  if (!address || !IsKeepableAddress(*address)) {
    problems.Add("a list without a usable address");
    return;
  }
  // The first of two groups with one address wins, which in the file's order is the more recent.
  if (state.List(*address) != nullptr) {
    problems.Add("a list given twice");
    return;
  }
  if (state.lists.size() == kMaxLists) {
    problems.Add("too many lists");
    return;
  }
  ListState list;
  // A missing key, like an empty value, means no last channel and is no problem; only a value that
  // is there and cannot be used is reported.
  if (g_key_file_has_key(file, group, kLastKey, nullptr)) {
    const std::optional<std::string> last = ReadString(file, group, kLastKey);
    if (last && IsKeepableAddress(*last)) {
      list.lastChannel = *last;
    } else if (!last || !last->empty()) {
      problems.Add("an unusable last channel");
    }
  }
  if (g_key_file_has_key(file, group, kFavouritesKey, nullptr)) {
    auto favourites = ReadStringList(file, group, kFavouritesKey);
    if (!favourites) {
      problems.Add("unreadable favourites");
      favourites.emplace();
    }
    // Holds views into `favourites`, which must stay unchanged while the loop runs. A repeat is
    // noticed before the count is checked, so with 500 kept a further repeat is reported and
    // passed over, while a new address ends the loop.
    std::unordered_set<std::string_view> seen;
    for (const std::string& favourite : *favourites) {
      if (!IsKeepableAddress(favourite)) {
        problems.Add("an unusable favourite");
      } else if (!seen.insert(favourite).second) {
        problems.Add("a favourite given twice");
      } else if (list.favourites.size() == kMaxFavourites) {
        problems.Add("too many favourites");
        break;
      } else {
        list.favourites.push_back(favourite);
      }
    }
  }
  state.lists.emplace_back(*address, std::move(list));
}

void ReadAudio(GKeyFile* file, const char* group, ViewerState& state, Problems& problems) {
  const std::optional<std::string> channel = ReadString(file, group, kChannelKey);
  const std::optional<std::string> language = ReadString(file, group, kLanguageKey);
  if (!channel || !language || !IsKeepableAddress(*channel) || !IsKeepableLanguage(*language)) {
    problems.Add("an unusable audio choice");
    return;
  }
  // An empty answer means the channel is not there yet, since IsKeepableLanguage lets no empty
  // language in.
  if (!state.AudioLanguage(*channel).empty()) {
    problems.Add("a channel's audio given twice");
    return;
  }
  if (state.audioLanguages.size() == kMaxAudioLanguages) {
    problems.Add("too many audio choices");
    return;
  }
  state.audioLanguages.emplace_back(*channel, *language);
}

}  // namespace

// The pointer leads into `lists`, so it must not be used after TouchList or another change that
// moves or drops entries.
ListState* ViewerState::List(const std::string& listAddress) {
  const auto it = std::find_if(lists.begin(), lists.end(),
                               [&](const auto& entry) { return entry.first == listAddress; });
  return it == lists.end() ? nullptr : &it->second;
}

ListState& ViewerState::TouchList(const std::string& listAddress) {
  const auto it = std::find_if(lists.begin(), lists.end(),
                               [&](const auto& entry) { return entry.first == listAddress; });
  if (it == lists.end()) {
    lists.emplace(lists.begin(), listAddress, ListState{});
  } else {
    // Moves the found list to the front and keeps the others in order: touching C in A B C gives C
    // A B.
    std::rotate(lists.begin(), it, it + 1);
  }
  // The list just touched is first and so survives the cut; a 17th list pushes out the last.
  if (lists.size() > kMaxLists) lists.resize(kMaxLists);
  return lists.front().second;
}

void ViewerState::SetAudioLanguage(const std::string& channel, const std::string& language) {
  // Removing the old choice first keeps one entry per channel, and is all that forgetting needs,
  // hence the return for an empty language.
  std::erase_if(audioLanguages, [&](const auto& entry) { return entry.first == channel; });
  if (language.empty()) return;
  audioLanguages.emplace(audioLanguages.begin(), channel, language);
  if (audioLanguages.size() > kMaxAudioLanguages) audioLanguages.resize(kMaxAudioLanguages);
}

std::string ViewerState::AudioLanguage(const std::string& channel) const {
  const auto it = std::find_if(audioLanguages.begin(), audioLanguages.end(),
                               [&](const auto& entry) { return entry.first == channel; });
  return it == audioLanguages.end() ? std::string() : it->second;
}

bool IsKeepableAddress(std::string_view address) {
  return IsPlainText(address, kMaxAddressBytes);
}

bool IsKeepableLanguage(std::string_view language) {
  return IsPlainText(language, kMaxLanguageBytes);
}

std::string FormatViewerState(const ViewerState& state) {
  const KeyFile file(g_key_file_new());
  g_key_file_set_comment(file.get(), nullptr, nullptr, kTopComment, nullptr);
  g_key_file_set_integer(file.get(), kProgramGroup, kVersionKey, kVersion);
  Budget budget(kMaxStateBytes - kPreambleCost);
  Measure measure;

  std::unordered_set<std::string_view> listsSeen;
  std::size_t listCount = 0;
  for (const auto& [address, list] : state.lists) {
    // Counts lists written, not met: a skipped one uses up no place, and the groups are numbered
    // without gaps.
    if (listCount == kMaxLists) break;
    if (!IsKeepableAddress(address) || !listsSeen.insert(address).second) continue;
    const bool keepLast = IsKeepableAddress(list.lastChannel);
    // The group, its address, the favourites' key and the last channel.
    if (!budget.Take(kGroupCost + measure.Line(address) + kLineCost +
                     (keepLast ? measure.Line(list.lastChannel) : 0))) {
      // A list whose fixed part does not fit is left out with its favourites, and a shorter one
      // later may still go in. A plain address of 40 bytes with a last channel of 50 costs 32 + 56
      // + 16 + 66 = 170.
      continue;
    }
    const std::string group = std::string(kListGroup) + std::to_string(++listCount);
    g_key_file_set_string(file.get(), group.c_str(), kAddressKey, address.c_str());
    if (keepLast) {
      g_key_file_set_string(file.get(), group.c_str(), kLastKey, list.lastChannel.c_str());
    }
    std::vector<const gchar*> favourites;
    std::unordered_set<std::string_view> favouritesSeen;
    for (const std::string& favourite : list.favourites) {
      if (favourites.size() == kMaxFavourites) break;
      if (!IsKeepableAddress(favourite) || favouritesSeen.contains(favourite)) continue;
      if (!budget.Take(measure.ListItem(favourite))) continue;
      favouritesSeen.insert(favourite);
      favourites.push_back(favourite.c_str());
    }
    if (!favourites.empty()) {
      g_key_file_set_string_list(file.get(), group.c_str(), kFavouritesKey, favourites.data(),
                                 favourites.size());
    }
  }

  std::unordered_set<std::string_view> channelsSeen;
  std::size_t audioCount = 0;
  for (const auto& [channel, language] : state.audioLanguages) {
    if (audioCount == kMaxAudioLanguages) break;
    if (!IsKeepableAddress(channel) || !IsKeepableLanguage(language) ||
        channelsSeen.contains(channel)) {
      continue;
    }
    // The lists have taken their share by now, so audio choices get only the bytes left. Channel
    // and language are paid for together, since ReadAudio refuses a group lacking either.
    if (!budget.Take(kGroupCost + measure.Line(channel) + measure.Line(language))) continue;
    channelsSeen.insert(channel);
    const std::string group = std::string(kAudioGroup) + std::to_string(++audioCount);
    g_key_file_set_string(file.get(), group.c_str(), kChannelKey, channel.c_str());
    g_key_file_set_string(file.get(), group.c_str(), kLanguageKey, language.c_str());
  }

  gsize length = 0;
  gchar* data = g_key_file_to_data(file.get(), &length, nullptr);
  std::string text(data, length);
  g_free(data);
  return text;
}

ViewerState ParseViewerState(std::string_view text, std::string* why) {
  ViewerState state;
  Problems problems;
  // Zeros are what a write torn by a crash leaves; GKeyFile would pass over
  // them. What follows the first is not read, nor the line it cuts.
  if (const auto zero = text.find('\0'); zero != std::string_view::npos) {
    problems.Add("cut short");
    // Goes back to the last line end before the zero: in a=1, line end, b=2, zero, the zero is at
    // 7 and the line end at 3, so 4 bytes stay.
    const auto lineEnd = text.rfind('\n', zero);
    text = text.substr(0, lineEnd == std::string_view::npos ? 0 : lineEnd + 1);
  }
  const KeyFile file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
    problems.Add("not a key file");
  } else if (!g_key_file_has_group(file.get(), kProgramGroup)) {
    problems.Add("not velmora's");
  } else {
    GError* error = nullptr;
    const gint version = g_key_file_get_integer(file.get(), kProgramGroup, kVersionKey, &error);
    // A missing or non-numeric version sets `error`, another number does not; g_clear_error
    // accepts both cases.
    if (error != nullptr || version != kVersion) {
      g_clear_error(&error);
      problems.Add("an unknown version");
    } else {
      // Groups come in the file's order, which is the order of recency;
      // groups of other names are passed over.
      gchar** groups = g_key_file_get_groups(file.get(), nullptr);
      for (gchar** group = groups; *group != nullptr; ++group) {
        const std::string_view name(*group);
        if (name.starts_with(kListGroup)) {
          ReadList(file.get(), *group, state, problems);
        } else if (name.starts_with(kAudioGroup)) {
          ReadAudio(file.get(), *group, state, problems);
        }
      }
      g_strfreev(groups);
    }
  }
  if (why != nullptr) *why = problems.Text();
  return state;
}

}  // namespace player
