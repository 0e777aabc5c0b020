#pragma once
// What the player remembers between runs: per channel-list address, the
// channel watched last and the favourite channels; per channel address, the
// audio language chosen. The record and its text form (a GLib key file) only;
// reading and writing the file is StateFile's job.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace player {

// Bounds, so that the file stays small whatever happens. The record may hold
// more for a while (the window edits it freely); the text form keeps within
// them, dropping the least recent lists and languages and the favourites
// marked last.
inline constexpr std::size_t kMaxLists = 16;
inline constexpr std::size_t kMaxFavourites = 500;
inline constexpr std::size_t kMaxAudioLanguages = 200;
inline constexpr std::size_t kMaxAddressBytes = 2048;
inline constexpr std::size_t kMaxLanguageBytes = 64;
// The text form never grows past this, and a bigger file is not read: when
// the counts above still allow more (long addresses), what comes last in the
// file's order is left out.
inline constexpr std::size_t kMaxStateBytes = 64 * 1024;

struct ListState {
  std::string lastChannel;              // address of the channel watched last, empty for none
  std::vector<std::string> favourites;  // channel addresses, in the order marked
  bool operator==(const ListState&) const = default;
};

struct ViewerState {
  // By channel-list address; the most recently used first.
  std::vector<std::pair<std::string, ListState>> lists;
  // Channel address -> audio language (the code the stream tags it with);
  // the most recently chosen first.
  std::vector<std::pair<std::string, std::string>> audioLanguages;

  ListState* List(const std::string& listAddress);  // nullptr when none
  // The list's state, made if new, moved first; the least recent beyond
  // kMaxLists are dropped.
  ListState& TouchList(const std::string& listAddress);
  // Moves the channel's choice first; an empty language forgets the choice.
  // The least recent beyond kMaxAudioLanguages are dropped.
  void SetAudioLanguage(const std::string& channel, const std::string& language);
  std::string AudioLanguage(const std::string& channel) const;  // empty when none
  bool operator==(const ViewerState&) const = default;
};

// Whether an address (of a list or a channel) can be kept in the file: not
// empty, at most kMaxAddressBytes, UTF-8 without control bytes.
bool IsKeepableAddress(std::string_view address);
// The same for an audio language, at most kMaxLanguageBytes.
bool IsKeepableLanguage(std::string_view language);

// The text form, within the bounds above: what cannot be kept is left out,
// and so are repeats (a list, favourite or channel seen before).
std::string FormatViewerState(const ViewerState& state);
// Tolerant: whatever is damaged or beyond the bounds is dropped and the rest
// kept; `why` (when given) says what was wrong in a few words, empty when
// nothing was.
ViewerState ParseViewerState(std::string_view text, std::string* why);

}  // namespace player
