/*
 * Replaces the current process with a helper program: it lists candidate paths in order, picks the
 * first that passes the executable check, and execs it with the caller's arguments.
 */
#include "tools/anigif/sibling_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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
  std::error_code ec;
  // X_OK also succeeds on a searchable folder, so directories are ruled out separately.
  return !p.empty() && ::access(p.c_str(), X_OK) == 0 && !fs::is_directory(p, ec);
}

}  // namespace

int RunSiblingProgram(const SiblingProgram& program, const std::vector<std::string>& args,
                      const char* who) {
  const fs::path own = OwnFolder();
  std::vector<fs::path> candidates;
  if (!own.empty()) {
    candidates.push_back(own / program.name);
    // Folds ".." textually: /opt/t/bin with ../lib/p gives /opt/t/lib/p.
    candidates.push_back((own / program.fromBin).lexically_normal());
  }
  candidates.push_back(fs::path(program.installed));
  for (const fs::path& path : candidates) {
    if (!Runnable(path)) continue;
    std::vector<std::string> words{path.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into words, which must stay unchanged until execv.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // A successful execv discards unwritten stdio buffers, so they are flushed first.
    std::fflush(nullptr);
    ::execv(path.c_str(), argv.data());
    // Reached only when execv fails; later candidates are not tried.
    std::fprintf(stderr, "%s: cannot run %s: %s\n", who, path.c_str(), std::strerror(errno));
    return 1;
  }
  std::fprintf(stderr, "%s: the program %s is not installed (looked beside %s and at %s)\n", who,
               program.name, own.c_str(), program.installed);
  return 1;
}

}  // namespace anigif_tool
