#include "player/channels/channel_model.h"

#include <algorithm>
#include <utility>

namespace player {

namespace {

// The number without its leading zeros ("0" for zeros only); nothing when it
// is not all digits.
std::optional<std::string_view> NormalNumber(std::string_view digits) {
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Runs of blanks made one space, none at either end.
std::string CollapseBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (char c : text) {
    if (IsBlank(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

ChannelModel::ChannelModel(std::vector<Channel> channels) : channels_(std::move(channels)) {
  byAddress_.reserve(channels_.size());
  byNumber_.reserve(channels_.size());
  for (size_t i = 0; i < channels_.size(); ++i) {
    byAddress_.try_emplace(channels_[i].address, i);
    if (const auto number = NormalNumber(channels_[i].number)) {
      byNumber_.try_emplace(std::string(*number), i);
    }
  }
}

std::optional<size_t> ChannelModel::IndexOfAddress(const std::string& address) const {
  const auto found = byAddress_.find(address);
  if (found == byAddress_.end()) return std::nullopt;
  return found->second;
}

std::optional<size_t> ChannelModel::IndexOfNumber(std::string_view digits) const {
  const auto number = NormalNumber(digits);
  if (!number) return std::nullopt;
  const auto found = byNumber_.find(std::string(*number));
  if (found == byNumber_.end()) return std::nullopt;
  return found->second;
}

std::optional<size_t> ChannelModel::Step(std::optional<size_t> from, int direction,
                                         const std::set<std::string>* only) const {
  const size_t n = channels_.size();
  if (n == 0 || direction == 0) return std::nullopt;
  const bool forward = direction > 0;
  // With nothing to start from, the start is taken just outside the list, so
  // that one step lands on its first (or last) channel.
  const size_t start = from && *from < n ? *from : (forward ? n - 1 : 0);
  // How many steps from the start a channel lies; the start itself is a whole round away.
  auto distance = [&](size_t index) {
    const size_t d = forward ? (index + n - start) % n : (start + n - index) % n;
    return d == 0 ? n : d;
  };

  if (only != nullptr) {
    // Few addresses as a rule (favourites): their channels are found through
    // the index rather than by going through the whole list.
    std::optional<size_t> best;
    for (const std::string& address : *only) {
      const auto at = IndexOfAddress(address);
      if (at && (!best || distance(*at) < distance(*best))) best = at;
    }
    return best;
  }
  for (size_t step = 1; step <= n; ++step) {
    const size_t index = forward ? (start + step) % n : (start + n - step) % n;
    if (byAddress_.at(channels_[index].address) == index) return index;
  }
  return std::nullopt;
}

ChannelModel ModelFromPlaylist(const Playlist& playlist) {
  std::vector<Channel> channels;
  channels.reserve(playlist.entries.size());
  for (const PlaylistEntry& entry : playlist.entries) {
    channels.push_back(Channel{.number = entry.number,
                               .name = entry.name,
                               .group = entry.group,
                               .logo = entry.logo,
                               .guideId = entry.guideId,
                               .address = entry.address});
  }
  return ChannelModel(std::move(channels));
}

ChannelModel ModelFromPageLinks(const std::vector<PageLink>& links) {
  std::vector<Channel> channels;
  std::unordered_map<std::string_view, size_t> placeOf;  // address -> its channel
  placeOf.reserve(links.size());
  for (const PageLink& link : links) {
    std::string text = CollapseBlanks(link.text);
    const auto [it, added] = placeOf.try_emplace(link.address, channels.size());
    if (!added) {
      // The same channel again: it may name one that came without a text.
      Channel& earlier = channels[it->second];
      if (earlier.name.empty() && !text.empty()) earlier.name = std::move(text);
      continue;
    }
    Channel channel;
    channel.number = std::to_string(channels.size() + 1);
    channel.name = std::move(text);
    channel.address = link.address;
    channels.push_back(std::move(channel));
  }
  for (Channel& channel : channels) {
    if (channel.name.empty()) channel.name = NameFromAddress(channel.address);
  }
  return ChannelModel(std::move(channels));
}

}  // namespace player
