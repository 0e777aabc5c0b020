#pragma once
// The channels the player knows of, from whatever the channel list is: a
// playlist's entries or a web page's stream links. Looked up by address and by
// number, and stepped through in the list's order. Plain data; no toolkit.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/channels/m3u_playlist.h"

namespace player {

struct Channel {
  std::string number;  // as the list writes it ("07"); digits, or empty
  std::string name;
  std::string group;    // empty for none
  std::string logo;     // empty for none
  std::string guideId;  // the programme guide's id of the channel; empty for none
  std::string address;
};

class ChannelModel {
 public:
  ChannelModel() = default;
  explicit ChannelModel(std::vector<Channel> channels);

  const std::vector<Channel>& channels() const { return channels_; }
  bool empty() const { return channels_.empty(); }
  size_t size() const { return channels_.size(); }

  // The first channel with exactly this address.
  std::optional<size_t> IndexOfAddress(const std::string& address) const;
  // The first channel with this number, leading zeros ignored ("7" == "07" ==
  // "007"); nothing for anything but digits.
  std::optional<size_t> IndexOfNumber(std::string_view digits) const;
  // The next (direction > 0) or previous (direction < 0) channel in the list's
  // order from `from`, wrapping; with `only` set, only among channels whose
  // address it holds. `from` may be absent or out of range (nothing playing, a
  // channel not in the list): next is then the first, previous the last. A
  // channel whose address came earlier in the list is passed over, so zapping
  // never circles between two entries of one stream. Nothing when no channel
  // qualifies or direction is 0; `from` itself when it is the only one.
  std::optional<size_t> Step(std::optional<size_t> from, int direction,
                             const std::set<std::string>* only = nullptr) const;

 private:
  std::vector<Channel> channels_;
  std::unordered_map<std::string, size_t> byAddress_;  // address -> its first channel
  std::unordered_map<std::string, size_t> byNumber_;   // number without leading zeros -> first
};

// The playlist's entries, in its order.
ChannelModel ModelFromPlaylist(const Playlist& playlist);

// A link of a web page: its text and its resolved address.
struct PageLink {
  std::string text, address;
};

// A web page's stream links, in document order, numbered by place ("1", "2",
// ...). The name is the link's text with its whitespace trimmed and collapsed,
// else the address's last segment. An address linked again (a logo and a name
// side by side) is one channel, at its first place, named by the first link
// with a text.
ChannelModel ModelFromPageLinks(const std::vector<PageLink>& links);

}  // namespace player
