/*
 * Tells web addresses from local paths by their scheme alone, ignoring case.
 */
#include "tools/anigif/remote_address.h"

#include <cctype>
#include <string_view>

namespace anigif_tool {
namespace {

// prefix must be in lower case, since only s is folded before comparing.
bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsRemoteAddress(const std::string& path) {
  return StartsWithNoCase(path, "http://") || StartsWithNoCase(path, "https://");
}

}  // namespace anigif_tool
