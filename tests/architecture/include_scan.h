#pragma once
// The #include lines of the project's own sources, read as text: what each
// file names, on which line, and the project path that name stands for.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace layering {

struct IncludeLine {
  int line = 0;        // 1-based
  bool angle = false;  // <...> rather than "..."
  std::string name;    // as written between the delimiters
};

// Every "#include <...>" and "#include "..."" line of a file's text, in order.
// An include whose name is a macro is not one this can read and is left out.
std::vector<IncludeLine> ParseIncludes(std::string_view text);

struct Include {
  std::string file;     // the including file, relative to the source folder
  IncludeLine include;  // as written
  // What the include names as a path from the source folder: a quoted name
  // found beside the including file is that file ("../x.h" from "a/b/c.cpp"
  // is "a/x.h"), anything else is the name as written.
  std::string target;
};

// Every C and C++ source and header under the given folders of root (e.g.
// "anigif"), relative to root and sorted; folders named build* or .* are not
// entered, and a folder that does not exist adds nothing.
std::vector<std::string> ListSources(const std::filesystem::path& root,
                                     const std::vector<std::string>& folders);

// The includes of those files (paths relative to root), file by file in order.
// Throws std::runtime_error when a file cannot be read.
std::vector<Include> ReadIncludes(const std::filesystem::path& root,
                                  const std::vector<std::string>& files);

}  // namespace layering
