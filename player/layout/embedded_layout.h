#pragma once
// The stored layout compiled into the program: the form description (text)
// and the resource file it refers to. Both are made at build time by the
// layout generator (player/tools).
#include <cstddef>
#include <span>
#include <string_view>

namespace player::embedded {

extern const unsigned char kFormDescription[];
extern const size_t kFormDescriptionSize;
extern const unsigned char kResources[];
extern const size_t kResourcesSize;

inline std::string_view FormDescription() {
  return {reinterpret_cast<const char*>(kFormDescription), kFormDescriptionSize};
}
inline std::span<const unsigned char> Resources() {
  return {kResources, kResourcesSize};
}

}  // namespace player::embedded
