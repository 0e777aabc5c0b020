// `anigif play [--zoom N] FILE`: runs the window program anigif-play with the
// same arguments, in place of this process (its exit status and output are
// the command's). The window lives in a program of its own so that info,
// render and export neither link nor load the toolkit. anigif-play is looked
// for beside this executable (the build tree, or an install that puts both in
// one folder), then where the install rules put it.
#ifdef VELMORA_PLAY_PROGRAM

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"

namespace anigif_tool {

namespace {

namespace fs = std::filesystem;

// The folder of the running executable, empty when it cannot be told.
fs::path OwnFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

bool Runnable(const fs::path& p) {
  return !p.empty() && ::access(p.c_str(), X_OK) == 0 && !fs::is_directory(p);
}

// Where anigif-play is, in the order it is looked for.
std::vector<fs::path> Candidates() {
  std::vector<fs::path> out;
  const fs::path own = OwnFolder();
  if (!own.empty()) {
    out.push_back(own / VELMORA_PLAY_PROGRAM);
    out.push_back((own / VELMORA_PLAY_FROM_BIN).lexically_normal());
  }
  out.push_back(fs::path(VELMORA_PLAY_INSTALLED));
  return out;
}

int RunPlay(const std::vector<std::string>& args) {
  for (const fs::path& program : Candidates()) {
    if (!Runnable(program)) continue;
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "anigif play: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
  }
  std::fprintf(stderr, "anigif play: the window program %s is not installed (looked beside %s)\n",
               VELMORA_PLAY_PROGRAM, OwnFolder().c_str());
  return 1;
}

}  // namespace

const CommandRegistration kPlayCommand{
    {"play", 40, "play [--zoom N] FILE",
     "play FILE in a window (Space pauses, Right steps, Escape quits)", RunPlay}};

}  // namespace anigif_tool

#endif  // VELMORA_PLAY_PROGRAM
