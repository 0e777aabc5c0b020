/*
 * Turns the arguments into a PlayArgs that starts as Bad and becomes Help or Play only where
 * parsing succeeds, so the early returns with an error leave kind alone.
 */
#include "tools/anigif/play/play_args.h"

#include <charconv>

#include "tools/anigif/play/play_zoom.h"

namespace anigif_play {
namespace {

// A whole number 1..kMaxZoom written with digits only.
bool ParseZoom(const std::string& text, int& zoom) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || at != end) return false;  // from_chars takes no "+" or spaces
  // Zero is refused because in PlayArgs it means automatic; "-3" parses as a number and fails here
  // too. zoom is written only after both checks.
  if (value < 1 || value > kMaxZoom) return false;
  zoom = value;
  return true;
}

}  // namespace

PlayArgs ParsePlayArgs(const std::vector<std::string>& args) {
  PlayArgs out;
  bool haveFile = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.kind = PlayArgs::Kind::Help;
      return out;
    }
    std::string value;
    // Kept apart from value so that "--zoom=" with nothing after it still reaches ParseZoom and is
    // refused.
    bool isZoom = false;
    if (a == "--zoom") {
      if (i + 1 == args.size()) {
        out.error = "--zoom needs a number";
        return out;
      }
      value = args[++i];
      isZoom = true;
    } else if (a.rfind("--zoom=", 0) == 0) {
      value = a.substr(7);
      isZoom = true;
    }
    if (isZoom) {
      if (!ParseZoom(value, out.zoom)) {
        out.error = "--zoom takes a whole number from 1 to " + std::to_string(kMaxZoom) +
                    ", not '" + value + "'";
        return out;
      }
      continue;
    }
    // A lone "-" counts as a file name.
    if (haveFile || (a.size() > 1 && a[0] == '-')) {
      out.error = haveFile ? "one FILE only" : "unknown option '" + a + "'";
      return out;
    }
    out.file = a;
    haveFile = true;
  }
  if (!haveFile) {
    out.error = "no FILE given";
    return out;
  }
  out.kind = PlayArgs::Kind::Play;
  return out;
}

}  // namespace anigif_play
