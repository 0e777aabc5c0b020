#include "player/channels/channel_page.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "player/channels/page_text.h"

namespace player {

namespace {

constexpr std::string_view kOtherChannels = "Other channels";
constexpr std::string_view kFavourites = "Favourites";
// The heading of a list without groups of its own when favourites come first.
constexpr std::string_view kAllChannels = "All channels";
// Rows per list: the web view lays out and paints only the lists in sight, so a
// list of many thousands of channels shows as soon as its markup is read.
constexpr size_t kRowsPerList = 100;
constexpr int kLinkRowPx = 29, kListedRowPx = 45;

// The scheme of "scheme://rest" in lower case; empty when the address is not of that form.
std::string SchemeOf(std::string_view address) {
  const auto colon = address.find("://");
  if (colon == std::string_view::npos || colon == 0 || colon + 3 >= address.size()) return {};
  const std::string_view scheme = address.substr(0, colon);
  if (!g_ascii_isalpha(scheme.front())) return {};
  std::string out;
  for (char c : scheme) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    out += g_ascii_tolower(c);
  }
  return out;
}

bool IsWebAddress(std::string_view address) {
  const std::string scheme = SchemeOf(address);
  return scheme == "http" || scheme == "https";
}

// At least two digits, as on the demo page.
std::string ShownNumber(const std::string& number) {
  return number.size() < 2 ? std::string(2 - number.size(), '0') + number : number;
}

void AppendEntry(std::string& out, const PlaylistEntry& entry) {
  const std::string refusal = LinkRefusal(entry.address);
  std::string inner;
  if (IsWebAddress(entry.logo))
    inner += "<img src=\"" + EscapeHtml(entry.logo) + "\" alt=\"\" loading=\"lazy\">";
  inner += "<span>" + EscapeHtml(ShownNumber(entry.number)) + "</span>" + EscapeHtml(entry.name);
  // The row cuts a long name off: the whole name shows when pointed at.
  out += "  <li title=\"" + EscapeHtml(entry.name) + "\">";
  if (refusal.empty()) {
    out +=
        "<a href=\"" + EscapeHtml(entry.address) + "\" target=\"_blank\">" + inner + "</a></li>\n";
  } else {
    out += "<div>" + inner + "<em>" + EscapeHtml(refusal) + "</em></div></li>\n";
  }
}

// A group's entries, under its heading when there is one, in lists of kRowsPerList.
void AppendGroup(std::string& out, std::string_view heading,
                 const std::vector<const PlaylistEntry*>& entries) {
  if (!heading.empty()) out += "<h2>" + EscapeHtml(heading) + "</h2>\n";
  for (size_t first = 0; first < entries.size(); first += kRowsPerList) {
    const size_t end = std::min(entries.size(), first + kRowsPerList);
    // The height the list takes before it is laid out: the page scrolls right.
    int height = 0;
    for (size_t i = first; i < end; ++i) {
      height += LinkRefusal(entries[i]->address).empty() ? kLinkRowPx : kListedRowPx;
    }
    out += "<ul style=\"contain-intrinsic-size: auto " + std::to_string(height) + "px\">\n";
    for (size_t i = first; i < end; ++i) AppendEntry(out, *entries[i]);
    out += "</ul>\n";
  }
}

}  // namespace

std::string LinkRefusal(std::string_view address) {
  if (address.empty()) return "no address";
  const std::string scheme = SchemeOf(address);
  if (scheme.empty()) return "not an address";
  static constexpr std::array<std::string_view, 6> kStreamSchemes = {"http", "https", "rtsp",
                                                                     "rtmp", "udp",   "rtp"};
  for (std::string_view allowed : kStreamSchemes) {
    if (scheme == allowed) return {};
  }
  return "not a stream address (" + scheme + ":)";
}

std::string ChannelPageHtml(const Playlist& playlist) {
  return ChannelPageHtml(playlist, {});
}

std::string ChannelPageHtml(const Playlist& playlist,
                            const std::set<std::string>& favouriteAddresses) {
  // Groups in the order of their first entry.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const PlaylistEntry*>> members;
  std::vector<const PlaylistEntry*> favourites;
  bool anyGroup = false;
  for (const PlaylistEntry& entry : playlist.entries) {
    anyGroup = anyGroup || !entry.group.empty();
    auto [it, added] = members.try_emplace(entry.group);
    if (added) order.push_back(entry.group);
    it->second.push_back(&entry);
    if (!favouriteAddresses.empty() && favouriteAddresses.count(entry.address) > 0) {
      favourites.push_back(&entry);
    }
  }

  std::string out = PageHead("Channels");
  out.reserve(out.size() + (playlist.entries.size() + favourites.size()) * 200);
  out += "<h1>Channels</h1>\n";
  if (playlist.skippedLines > 0) {
    const bool one = playlist.skippedLines == 1;
    out += "<p class=\"problem\">" + std::to_string(playlist.skippedLines) +
           (one ? " line of the playlist could not be read and was skipped.</p>\n"
                : " lines of the playlist could not be read and were skipped.</p>\n");
  }
  if (playlist.entries.empty()) {
    out += "<p class=\"problem\">This playlist holds no channels.</p>\n";
  }
  if (!favourites.empty()) AppendGroup(out, kFavourites, favourites);
  for (const std::string& group : order) {
    std::string_view heading;
    if (!group.empty()) {
      heading = group;
    } else if (anyGroup) {
      heading = kOtherChannels;
    } else if (!favourites.empty()) {
      heading = kAllChannels;
    }
    AppendGroup(out, heading, members[group]);
  }
  if (!playlist.entries.empty()) {
    out += "<p>Point at a channel and click it to watch it in the player.</p>\n";
  }
  out += PageFoot();
  return out;
}

}  // namespace player
