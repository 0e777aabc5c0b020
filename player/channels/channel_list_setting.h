#pragma once
// The program's one setting: the address of the channel-list page. It comes
// from VELMORA_CHANNEL_LIST_URL, else from the `url=` line of the user's
// configuration file ($XDG_CONFIG_HOME/velmora/velmora.conf), else it is the
// http address with the path "/tv/tree.asp" on the channel-list host, itself a
// setting (VELMORA_CHANNEL_LIST_HOST or the file's `host=` line; default
// 127.0.0.1:8080). Nothing is ever written back.
#include <optional>
#include <string>
#include <string_view>

namespace player {

inline constexpr const char* kChannelListPath = "/tv/tree.asp";
inline constexpr const char* kDefaultChannelListHost = "127.0.0.1:8080";

struct ChannelListSources {
  std::optional<std::string> urlVariable;   // VELMORA_CHANNEL_LIST_URL
  std::optional<std::string> hostVariable;  // VELMORA_CHANNEL_LIST_HOST
  std::optional<std::string> configText;    // the configuration file's contents
};

// The value of `key=value` in a configuration text: the last such line wins;
// blank lines and lines starting with '#' are skipped; spaces around key and
// value are trimmed. Empty values count as absent.
std::optional<std::string> ConfigValue(std::string_view text, std::string_view key);

// Empty settings count as absent, so an exported but empty variable falls through.
std::string ChannelListAddress(const ChannelListSources& sources);

// The sources of this process: its environment and the configuration file
// (read only; a missing or unreadable file counts as absent).
ChannelListSources ProcessChannelListSources();

}  // namespace player
