#pragma once
// The page the web view shows while the channel list cannot be loaded: what
// failed, the address, and how to try again.
#include <string>
#include <string_view>

namespace player {

// failure: what went wrong, in words ("The server refused the connection.").
// retrySeconds: how often the window tries again by itself.
std::string UnreachablePageHtml(std::string_view failure, std::string_view address,
                                unsigned retrySeconds);

}  // namespace player
