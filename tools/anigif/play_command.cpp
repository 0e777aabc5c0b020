// `anigif play [--zoom N] FILE`: runs the window program anigif-play with the
// same arguments, in place of this process (its exit status and output are
// the command's). The window lives in a program of its own so that info,
// render and export neither link nor load the toolkit. anigif-play is looked
// for beside this executable (the build tree, or an install that puts both in
// one folder), then where the install rules put it.
#ifdef VELMORA_PLAY_PROGRAM

#include <string>
#include <vector>

#include "command.h"
#include "tools/anigif/sibling_program.h"

namespace anigif_tool {

namespace {

int RunPlay(const std::vector<std::string>& args) {
  const SiblingProgram play{VELMORA_PLAY_PROGRAM, VELMORA_PLAY_FROM_BIN, VELMORA_PLAY_INSTALLED};
  return RunSiblingProgram(play, args, "anigif play");
}

}  // namespace

const CommandRegistration kPlayCommand{
    {"play", 40, "play [--zoom N] FILE-or-URL",
     "play it in a window (Space pauses, Right steps, Escape quits)", RunPlay}};

}  // namespace anigif_tool

#endif  // VELMORA_PLAY_PROGRAM
