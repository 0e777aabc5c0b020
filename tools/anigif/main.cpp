// anigif: the control on the headless host, from the command line.
//   anigif COMMAND ARGS...   runs a command (see --help)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "command.h"
#include "tools/anigif/remote_address.h"
#include "tools/anigif/remote_load.h"
#include "tools/anigif/sibling_program.h"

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
    if (word != c.name) continue;
    const std::vector<std::string> args(argv + 2, argv + argc);
    // A remote address needs the network libraries: anigif-net has them and
    // runs the command as it is (play has its own window program).
    const bool remote =
        std::any_of(args.begin(), args.end(), anigif_tool::IsRemoteAddress) && word != "play";
    if (remote && !anigif_tool::LoadsRemoteAddresses()) {
      const anigif_tool::SiblingProgram net{VELMORA_NET_PROGRAM, VELMORA_NET_FROM_BIN,
                                            VELMORA_NET_INSTALLED};
      return anigif_tool::RunSiblingProgram(net, std::vector<std::string>(argv + 1, argv + argc),
                                            "anigif");
    }
    // The host stops what the control throws at each notification; anything
    // else that gets this far ends the command with its reason, never in a
    // terminate.
    try {
      return c.run(args);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "anigif %s: %s\n", c.name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "anigif: unknown command '%s' (anigif --help lists the commands)\n",
               word.c_str());
  return 2;
}
