// anigif: the control on the headless host, from the command line.
//   anigif COMMAND ARGS...   runs a command (see --help)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"

namespace {

void PrintHelp(std::FILE* to) {
  std::fprintf(to,
               "usage: anigif COMMAND [ARGS...]\n"
               "       anigif --help | --version\n"
               "\n"
               "Runs the animated-GIF control without a window (play excepted) on a GIF\n"
               "file or an http:// or https:// address (FILE-or-URL).\n"
               "\n"
               "commands:\n");
  for (const auto& c : anigif_tool::Commands()) {
    std::fprintf(to, "  %-30s %s\n", c.synopsis, c.summary);
  }
  std::fprintf(to,
               "\n"
               "'anigif COMMAND --help' shows a command's options. A source build puts this\n"
               "tool at build/tools/anigif/anigif; an installed one is on the PATH as anigif.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintHelp(stderr);
    return 2;
  }
  const std::string word = argv[1];
  if (word == "--help" || word == "-h" || word == "help") {
    PrintHelp(stdout);
    return 0;
  }
  if (word == "--version") {
    std::printf("anigif %s\n", VELMORA_VERSION);
    return 0;
  }
  for (const auto& c : anigif_tool::Commands()) {
    if (word == c.name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "anigif: unknown command '%s' (anigif --help lists the commands)\n",
               word.c_str());
  return 2;
}
