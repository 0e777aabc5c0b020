#pragma once
// The addresses the player is handed, as playbin takes them.
#include <string>

namespace player {

// The text as a URI playbin takes: URIs as they are, local paths as file URIs.
std::string ToPlaybackUri(const std::string& text);
// An address playbin has a source for: anything else is no channel address.
bool CanOpen(const std::string& uri);
// Reached over the network (anything but a file), for the wording of errors.
bool IsNetworkAddress(const std::string& uri);

}  // namespace player
