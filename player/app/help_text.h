#pragma once
// What `velmora --help` prints: the setting, the keys (from the key table),
// and that the program writes nothing. `address` is the channel-list address
// this run would use.
#include <string>
#include <string_view>

namespace player {

std::string HelpText(std::string_view address);

}  // namespace player
