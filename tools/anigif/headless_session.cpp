#include "headless_session.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "anigif/decode/gif_parser.h"

namespace anigif_tool {

namespace {

bool HasGifSignature(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 6) return false;
  std::string sig(bytes.begin(), bytes.begin() + 6);
  for (auto& ch : sig) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return sig == "gif89a" || sig == "gif87a";
}

// The deferred build follows 20 ms after the first frame; a few turns of the
// clock are more than it takes.
constexpr int kMaxBuildTimers = 16;

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& reason) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) {
    reason = "cannot read " + path + ": " + ec.message();
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    reason = "cannot read " + path + ": it is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) {
    reason = "cannot read " + path + ": its size is unknown";
    return false;
  }
  if (static_cast<uint64_t>(size) > kMaxFileBytes) {
    reason = "cannot read " + path + ": larger than 256 MiB";
    return false;
  }
  out.assign(static_cast<size_t>(size), 0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    reason = "cannot read " + path + ": read error";
    return false;
  }
  return true;
}

HeadlessSession::HeadlessSession(int widthPx, int heightPx, anigif::ucAniGIFEvents* events)
    : host_(loop_, widthPx, heightPx), control_(host_, events) {
  host_.SetUserMode(true);
}

LoadResult HeadlessSession::LoadFile(const std::string& path, int32_t delayAnimation) {
  LoadResult result;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, result.reason)) {
    result.outcome = LoadOutcome::Unreadable;
    return result;
  }
  if (!HasGifSignature(bytes)) {
    result.outcome = LoadOutcome::NotGif;
    result.reason = path + " is not a GIF stream (it does not start with GIF87a or GIF89a)";
    return result;
  }

  control_.DelayAnimation(delayAnimation);
  if (control_.LoadAnimatedGIF_File(path)) {
    result.outcome = LoadOutcome::Loaded;
    return result;
  }

  // The control says only that the load failed; the parser alone tells which step refused.
  anigif::ParsedGif parsed;
  const vb::ByteArray buffer = vb::ByteArray::FromBytes(1, bytes.data(), bytes.size());
  if (anigif::ParseGifStream(buffer, parsed) == 0) {
    result.outcome = LoadOutcome::Refused;
    result.reason = path +
                    " was refused by the parser (no complete image, or an image without a "
                    "colour table)";
  } else {
    result.outcome = LoadOutcome::BuildFailed;
    result.reason =
        "building the frames of " + path + " failed (its drawing surfaces are too large to make)";
  }
  return result;
}

void HeadlessSession::FinishBuild() {
  for (int i = 0; i < kMaxBuildTimers; ++i) {
    if (control_.BuiltFrames() >= control_.FrameCount()) return;
    if (!loop_.RunNextTimer()) return;
  }
}

}  // namespace anigif_tool
