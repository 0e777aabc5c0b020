#pragma once
// Whether a file argument of the tool names a remote address.
#include <string>

namespace anigif_tool {

// True for an http:// or https:// address (any letter case).
bool IsRemoteAddress(const std::string& path);

}  // namespace anigif_tool
