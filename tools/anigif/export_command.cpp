// `anigif export FILE --frame K --out OUT.gif [--mirror 0-3]`: loads FILE at
// run time on the headless host with DelayAnimation 2 (every frame built, no
// animation started), applies --mirror, steps with Action 3 to frame K and
// writes the stream of the picture that the AnimatedGIF property returns: the
// frame as the control encodes it. Prints one JSON line about what it wrote.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "headless_session.h"

namespace anigif_tool {

namespace {

constexpr const char* kUsage =
    "usage: anigif export FILE-or-URL --out OUT.gif [--frame K] [--mirror 0-3]\n";

// Frames 2 and up are built on the deferred-build timer and nothing plays.
constexpr int32_t kDelayAnimationNoStart = 2;
constexpr int32_t kActionStep = 3;

// What the command line asks for. mirror stays empty without --mirror, so the control's own
// setting is then left alone, whereas --mirror 0 sets it explicitly.
struct ExportOptions {
  std::string file;
  std::string out;
  int64_t frame = 1;
  std::optional<int32_t> mirror;
};

// Takes the whole text or fails: "12x" stops before the end and an overflowing number sets ec. out
// may already hold the 12 by then, so use it only after a true result.
bool ParseInt(const std::string& text, int64_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Returns an error message, empty when the arguments are good.
std::string ParseArgs(const std::vector<std::string>& args, ExportOptions& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    // A single dash does not make an option here: -x is taken as FILE.
    if (name.rfind("--", 0) != 0) {
      if (!o.file.empty()) return "more than one FILE: " + name;
      o.file = name;
      continue;
    }
    std::string value;
    // Splits at the first '=', so --out=a=b.gif gives the value a=b.gif.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else {
      if (i + 1 >= args.size()) return name + " needs a value";
      // Taken as it stands, even when it begins with "--"; the increment keeps the loop from
      // reading it again as an argument.
      value = args[++i];
    }
    const std::string bad = "bad value for " + name + ": " + value;
    if (name == "--out") {
      if (value.empty()) return bad;
      o.out = value;
    } else if (name == "--frame") {
      if (!ParseInt(value, o.frame)) return bad;  // range is checked against the file
    } else if (name == "--mirror") {
      int64_t m = 0;
      // Checked as 64 bits before the cast, so that a huge number cannot wrap into 0 to 3.
      if (!ParseInt(value, m) || m < 0 || m > 3) return bad;
      o.mirror = static_cast<int32_t>(m);
    } else {
      return "unknown option " + name;
    }
  }
  if (o.file.empty()) return "no FILE given";
  if (o.out.empty()) return "no --out OUT.gif given";
  return {};
}

// Status 2 means wrong arguments and adds the usage text; status 1 means that the arguments parsed
// but the work failed.
int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "anigif export: %s\n", message.c_str());
  if (status == 2) std::fputs(kUsage, stderr);
  return status;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails late still shows in the state tested below.
  // A failed open shows there too.
  out.close();
  return static_cast<bool>(out);
}

int RunExport(const std::vector<std::string>& args) {
  // Help is looked for before parsing, so it works beside arguments that ParseArgs would refuse.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  ExportOptions o;
  if (std::string error = ParseArgs(args, o); !error.empty()) return Fail(error, 2);

  HeadlessSession session;
  anigif::ucAniGIF& control = session.control();
  const LoadResult loaded = session.LoadFile(o.file, kDelayAnimationNoStart);
  if (!loaded.ok()) return Fail(loaded.reason, 1);
  // Loading leaves the later frames to a timer; without this call the steps below could not reach
  // them.
  session.FinishBuild();

  const int32_t count = control.FrameCount();
  if (o.frame < 1 || o.frame > count) {
    return Fail("frame " + std::to_string(o.frame) + " is out of range: " + o.file + " has " +
                    std::to_string(count) + (count == 1 ? " frame" : " frames"),
                1);
  }
  if (o.mirror) control.Mirrored(*o.mirror);
  // Going from frame 1 to frame 3 takes two steps. The guard ends the loop after count steps if
  // the frame is never reached.
  for (int32_t guard = 0; control.CurrentFrame() != o.frame && guard < count; ++guard) {
    control.Action(kActionStep);
  }
  // The loop also ends when the guard runs out, so the frame is checked again before anything is
  // written.
  if (control.CurrentFrame() != o.frame) {
    return Fail("frame " + std::to_string(o.frame) + " of " + o.file + " was not built", 1);
  }

  const picture::PicturePtr picture = control.AnimatedGIF();
  if (!picture) {
    return Fail("frame " + std::to_string(o.frame) + " of " + o.file +
                    " gives no picture (an image without area)",
                1);
  }
  // picture is held to the end of the function, so stream stays valid even if it refers to bytes
  // inside it.
  const std::vector<uint8_t>& stream = picture->SourceBytes();
  if (!WriteAll(o.out, stream)) return Fail("cannot write " + o.out, 1);
  // Printed after the write has succeeded, so this line on stdout means that the output file was
  // written.
  std::printf("{\"frame\":%lld,\"width\":%d,\"height\":%d,\"bytes\":%zu,\"out\":%s}\n",
              static_cast<long long>(o.frame), picture->PixelWidth(), picture->PixelHeight(),
              stream.size(), JsonString(o.out).c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace

// Constructing this object adds the command; order 30 lists it after info (10) and before play
// (40).
const CommandRegistration kExportCommand{
    {"export", 30, "export FILE-or-URL --out GIF",
     "write frame K (--frame, default 1) as the control encodes it", RunExport}};

}  // namespace anigif_tool
