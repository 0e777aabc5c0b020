// `anigif info FILE`: loads FILE at run time on the headless host and prints,
// as one JSON object, what the parser stored: the logical size, the loop count,
// the number of colour-table slots and every frame's record.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "headless_session.h"

namespace anigif_tool {

namespace {

std::string InfoJson(const anigif::ucAniGIF& control) {
  const auto& frames = control.FrameTable();
  const auto& info = control.ImageInfo();
  std::string out;
  out += "{\"frames\":" + std::to_string(frames.Count());
  out += ",\"width\":" + std::to_string(info.Width);
  out += ",\"height\":" + std::to_string(info.Height);
  out += ",\"loops\":" + std::to_string(info.Loops);
  out += ",\"colorTables\":" + std::to_string(control.ColorTableData().SlotCount());
  out += ",\"frame\":[";
  for (int32_t i = 1; i <= frames.Count(); ++i) {
    const anigif::GifFrame& f = frames(i);
    if (i > 1) out += ',';
    out += "{\"left\":" + std::to_string(f.Left);
    out += ",\"top\":" + std::to_string(f.Top);
    out += ",\"width\":" + std::to_string(f.Width);
    out += ",\"height\":" + std::to_string(f.Height);
    out += ",\"delay\":" + std::to_string(f.Delay);
    out += ",\"disposal\":" + std::to_string(f.Disposal);
    out += ",\"transparent\":" + std::to_string(f.Transparent);
    out += ",\"transIndex\":" + std::to_string(f.TransIndex);
    out += ",\"colorTableSlot\":" + std::to_string(f.ColorTableSlot);
    out += '}';
  }
  out += "]}";
  return out;
}

int RunInfo(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty() || args[0] == "--help") {
    std::fprintf(stderr, "usage: anigif info FILE-or-URL\n");
    return 2;
  }
  HeadlessSession session(16, 16);
  const LoadResult loaded = session.LoadFile(args[0], 2);
  if (!loaded.ok()) {
    std::fprintf(stderr, "anigif info: %s\n", loaded.reason.c_str());
    return 1;
  }
  session.FinishBuild();
  std::printf("%s\n", InfoJson(session.control()).c_str());
  return 0;
}

}  // namespace

const CommandRegistration kInfoCommand{
    {"info", 10, "info FILE-or-URL", "print the frame table as one JSON object", RunInfo}};

}  // namespace anigif_tool
