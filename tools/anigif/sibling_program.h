#pragma once
// The tool's helper programs (anigif-play, anigif-net): found beside the
// running executable (the build tree, or an install that puts them in one
// folder), then at their place relative to the tool's install folder, then at
// their absolute install location; run in place of this process.
#include <string>
#include <vector>

namespace anigif_tool {

struct SiblingProgram {
  const char* name;       // "anigif-play"
  const char* fromBin;    // its install path relative to the tool's install folder
  const char* installed;  // its absolute install path
};

// Runs the program with args in place of this process; returns only when it
// cannot (then with exit status 1, after a line on stderr naming `who`).
int RunSiblingProgram(const SiblingProgram& program, const std::vector<std::string>& args,
                      const char* who);

}  // namespace anigif_tool
