// `anigif render FILE --out DIR [...]`: loads FILE at run time on the headless
// host, plays it on the virtual clock and writes each painted frame of the
// control's surface as DIR/frame-0001.png, frame-0002.png, ... (the frame shown
// after the load first), with one JSON line per event on stdout. It stops after
// --frames painted frames (default: one pass, the frame count) or when the
// loops end.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "anigif/decode/buildable_frames.h"
#include "anigif/surface/ucAniGIF.h"
#include "command.h"
#include "headless_session.h"

namespace anigif_tool {

namespace {

constexpr const char* kUsage =
    "usage: anigif render FILE-or-URL --out DIR [--size WxH] [--stretch 0-4] [--mirror 0-3]\n"
    "                            [--offset X,Y] [--background RRGGBB] [--surface RRGGBB]\n"
    "                            [--loops N] [--min-delay MS] [--stepped-delay MS] [--frames N]\n";

// The control's own default: frames 2 and up are built 20 ms after frame 1.
constexpr int32_t kDelayAnimationDefault = 1;
// Progress goes to a terminal only, and only for animations this long.
constexpr int64_t kProgressFrom = 50;

struct RenderOptions {
  std::string file;
  std::string outDir;
  std::optional<std::pair<int, int>> size;
  int32_t stretch = 1;
  std::optional<int32_t> mirror;
  int32_t offsetX = 0, offsetY = 0;
  std::optional<uint32_t> background;  // 0xRRGGBB
  uint32_t surface = 0x000000;         // 0xRRGGBB
  std::optional<int32_t> loops;
  std::optional<int32_t> minDelay;
  std::optional<int32_t> steppedDelay;
  std::optional<int64_t> frames;
};

template <typename T>
bool ParseInt(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseRanged(const std::string& text, int64_t low, int64_t high, int32_t& out) {
  int64_t v = 0;
  if (!ParseInt(text, v) || v < low || v > high) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool ParsePair(const std::string& text, char separator, int32_t& a, int32_t& b) {
  const size_t at = text.find(separator);
  if (at == std::string::npos) return false;
  return ParseInt(text.substr(0, at), a) && ParseInt(text.substr(at + 1), b);
}

bool ParseColor(std::string text, uint32_t& out) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  if (text.size() != 6) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, 16);
  return ec == std::errc() && ptr == end;
}

// RRGGBB to the 0x00BBGGRR form of the control's and the host's colours.
uint32_t ToColorRef(uint32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Returns an error message, empty when the arguments are good.
std::string ParseArgs(const std::vector<std::string>& args, RenderOptions& o) {
  constexpr int32_t kMaxSide = headless::HeadlessHost::kMaxClientPixels;
  constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
  constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    if (name.rfind("--", 0) == 0) {
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name.resize(eq);
      }
    } else {
      if (!o.file.empty()) return "more than one FILE: " + name;
      o.file = name;
      continue;
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else {
      if (i + 1 >= args.size()) return name + " needs a value";
      value = args[++i];
    }
    const std::string bad = "bad value for " + name + ": " + value;
    if (name == "--out") {
      if (value.empty()) return bad;
      o.outDir = value;
    } else if (name == "--size") {
      int32_t w = 0, h = 0;
      if (!ParsePair(value, 'x', w, h) || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        return bad;
      }
      o.size = std::make_pair(w, h);
    } else if (name == "--stretch") {
      if (!ParseRanged(value, 0, 4, o.stretch)) return bad;
    } else if (name == "--mirror") {
      int32_t m = 0;
      if (!ParseRanged(value, 0, 3, m)) return bad;
      o.mirror = m;
    } else if (name == "--offset") {
      if (!ParsePair(value, ',', o.offsetX, o.offsetY)) return bad;
    } else if (name == "--background") {
      uint32_t c = 0;
      if (!ParseColor(value, c)) return bad;
      o.background = c;
    } else if (name == "--surface") {
      if (!ParseColor(value, o.surface)) return bad;
    } else if (name == "--loops") {
      int32_t n = 0;
      if (!ParseRanged(value, 0, kInt32Max, n)) return bad;
      o.loops = n;
    } else if (name == "--min-delay") {
      int32_t n = 0;
      if (!ParseRanged(value, kInt32Min, kInt32Max, n)) return bad;
      o.minDelay = n;
    } else if (name == "--stepped-delay") {
      int32_t n = 0;
      if (!ParseRanged(value, kInt32Min, kInt32Max, n)) return bad;
      o.steppedDelay = n;
    } else if (name == "--frames") {
      int64_t n = 0;
      if (!ParseInt(value, n) || n < 1) return bad;
      o.frames = n;
    } else {
      return "unknown option " + name;
    }
  }
  if (o.file.empty()) return "no FILE given";
  if (o.outDir.empty()) return "no --out DIR given";
  return {};
}

// The animation's natural size as the control computes it: from the frames.
std::optional<std::pair<int, int>> NaturalSize(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return std::nullopt;
  const vb::ByteArray buffer = vb::ByteArray::FromBytes(1, bytes.data(), bytes.size());
  anigif::ParsedGif parsed;
  if (anigif::ParseBuildableGif(buffer, parsed) == 0) return std::nullopt;
  return std::make_pair(parsed.Width, parsed.Height);
}

// Writes the host's surface as an 8-bit RGB PNG.
bool WritePng(const std::string& path, const headless::HeadlessHost& host) {
  const int w = host.width(), h = host.height();
  if (w < 1 || h < 1) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  std::vector<png_byte> row(static_cast<size_t>(w) * 3);
  if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = host.PixelAt(x, y);
        row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

// Prints the control's animation events as JSON lines, with the virtual time
// since the load.
class EventPrinter final : public anigif::ucAniGIFEvents {
 public:
  // The clock is the session's, which exists only after the printer.
  void StartClock(const user::VirtualClockLoop& loop) {
    loop_ = &loop;
    start_ = loop.Now();
  }
  bool loopsEnded() const { return loopsEnded_; }

  void FrameChanged(int32_t FrameIndex, bool& viaTimer) override {
    std::printf("{\"event\":\"FrameChanged\",\"frameIndex\":%d,\"viaTimer\":%s,\"time\":%llu}\n",
                FrameIndex, viaTimer ? "true" : "false", Elapsed());
  }
  void LoopsEnded() override {
    loopsEnded_ = true;
    std::printf("{\"event\":\"LoopsEnded\",\"time\":%llu}\n", Elapsed());
  }

 private:
  unsigned long long Elapsed() const { return loop_ != nullptr ? loop_->Now() - start_ : 0; }
  const user::VirtualClockLoop* loop_ = nullptr;
  uint64_t start_ = 0;
  bool loopsEnded_ = false;
};

class Progress {
 public:
  explicit Progress(int64_t total) : total_(total), shown_(total >= kProgressFrom && isatty(2)) {}
  void Update(int64_t written) {
    if (shown_)
      std::fprintf(stderr, "\ranigif render: frame %lld of %lld", ll(written), ll(total_));
  }
  void End() {
    if (shown_) std::fputc('\n', stderr);
    shown_ = false;
  }
  ~Progress() { End(); }

 private:
  static long long ll(int64_t v) { return static_cast<long long>(v); }
  int64_t total_;
  bool shown_;
};

std::string FramePath(const std::filesystem::path& dir, int64_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04lld.png", static_cast<long long>(n));
  return (dir / name).string();
}

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "anigif render: %s\n", message.c_str());
  if (status == 2) std::fputs(kUsage, stderr);
  return status;
}

int RunRender(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  RenderOptions o;
  if (std::string error = ParseArgs(args, o); !error.empty()) return Fail(error, 2);

  std::pair<int, int> size{1, 1};
  if (o.size) {
    size = *o.size;
  } else {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadFileBytes(o.file, bytes, reason)) return Fail(reason, 1);
    // Without a size of its own the control gets the natural size; a stream
    // the load refuses gets a pixel, and the load below says why it fails.
    if (const auto natural = NaturalSize(bytes)) {
      size = {std::clamp(natural->first, 1, headless::HeadlessHost::kMaxClientPixels),
              std::clamp(natural->second, 1, headless::HeadlessHost::kMaxClientPixels)};
    }
  }

  EventPrinter events;
  HeadlessSession session(size.first, size.second, &events);
  user::VirtualClockLoop& loop = session.loop();
  headless::HeadlessHost& host = session.host();
  anigif::ucAniGIF& control = session.control();
  host.SetBackColor(ToColorRef(o.surface));

  // Everything but the loop count is in place before the load, so the load
  // builds and places the frames with it. The load replaces Loops with the
  // stream's count, so --loops follows it, before the deferred build starts
  // the animation and takes the count.
  control.Stretch(o.stretch);
  if (o.mirror) control.Mirrored(*o.mirror);
  control.OffsetX(o.offsetX);
  control.OffsetY(o.offsetY);
  if (o.background) {
    control.SolidBkgColor(static_cast<int32_t>(ToColorRef(*o.background)));
    control.SolidBkgColorUsed(true);
  }
  if (o.minDelay) control.MinFrameDelay(*o.minDelay);
  if (o.steppedDelay) control.SteppedDelay(*o.steppedDelay);

  std::error_code ec;
  std::filesystem::create_directories(o.outDir, ec);
  if (!std::filesystem::is_directory(o.outDir)) return Fail("cannot create " + o.outDir, 1);

  events.StartClock(loop);
  const LoadResult loaded = session.LoadFile(o.file, kDelayAnimationDefault);
  if (!loaded.ok()) return Fail(loaded.reason, 1);
  if (o.loops) control.Loops(*o.loops);

  const int64_t total = o.frames ? *o.frames : control.FrameCount();
  const std::filesystem::path dir(o.outDir);
  Progress progress(total);
  int64_t written = 0;
  // Returns why the frame could not be written, empty when it was.
  auto writeFrame = [&]() -> std::string {
    ++written;
    progress.Update(written);
    if (host.Surface().bits == nullptr) {
      return "the control's surface is empty (" + std::to_string(host.width()) + " x " +
             std::to_string(host.height()) + " pixels): no frame to write";
    }
    const std::string path = FramePath(dir, written);
    return WritePng(path, host) ? std::string() : "cannot write " + path;
  };

  host.Paint();  // the frame shown after the load
  int paints = host.PaintCount();
  std::string error = writeFrame();
  while (error.empty() && written < total && !events.loopsEnded()) {
    if (!loop.RunNextTimer()) break;  // nothing armed: the animation is over
    if (host.PaintCount() == paints) continue;
    paints = host.PaintCount();
    error = writeFrame();
  }
  progress.End();
  std::fflush(stdout);
  if (!error.empty()) return Fail(error, 1);
  return 0;
}

}  // namespace

const CommandRegistration kRenderCommand{
    {"render", 20, "render FILE-or-URL --out DIR",
     "play it on the virtual clock: painted frames as PNG, events as JSON lines", RunRender}};

}  // namespace anigif_tool
