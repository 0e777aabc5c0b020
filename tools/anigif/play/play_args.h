#pragma once
// The arguments of `anigif play`: [--zoom N] FILE, or --help.
#include <string>
#include <vector>

namespace anigif_play {

struct PlayArgs {
  enum class Kind { Play, Help, Bad } kind = Kind::Bad;
  std::string file;
  int zoom = 0;       // 0: automatic
  std::string error;  // one line for stderr when Bad
};

PlayArgs ParsePlayArgs(const std::vector<std::string>& args);

inline constexpr const char* kPlayUsage =
    "usage: anigif play [--zoom N] FILE   (Space pauses, Right steps, Escape quits)\n"
    "  --zoom N   show every image pixel as N x N screen pixels (1 to 64); by default\n"
    "             the smallest whole zoom that makes the shorter side at least 256 pixels\n";

}  // namespace anigif_play
