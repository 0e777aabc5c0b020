/*
 * Reads GIF files and loads them into one control that runs on a virtual clock, turning a failed
 * load into an outcome and a one-line reason. A local load checks the path, the size and the
 * signature first, then calls the control, and reads and parses the whole file itself only if the
 * control fails. Web addresses skip these steps and go to the remote loader. A caller loads first,
 * then runs the deferred build before it uses later frames.
 */
#include "headless_session.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "anigif/decode/gif_parser.h"
#include "tools/anigif/remote_load.h"

namespace anigif_tool {

std::string RefusedReason(const std::string& source) {
  return source +
         " was refused by the parser (no complete image, or an image without a colour table)";
}

namespace {

constexpr size_t kSignatureBytes = 6;

// Ignores letter case, so GIF89A passes as well. Fewer than six bytes, as from an empty file, are
// refused before the copy could run past the end.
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
  if (IsRemoteAddress(path)) return DownloadBytes(path, out, reason);
  return ReadFilePrefix(path, SIZE_MAX, out, reason);
}

bool ReadFilePrefix(const std::string& path, size_t limit, std::vector<uint8_t>& out,
                    std::string& reason) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) {
    reason = "cannot read " + path + ": " + ec.message();
    return false;
  }
  // On Linux a directory can be opened as a stream and fails later, so it gets its own reason
  // here.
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
  // tellg gives -1 on failure, as with a pipe. This test must precede the unsigned cast below,
  // which would turn -1 into a huge size.
  if (size < 0) {
    reason = "cannot read " + path + ": its size is unknown";
    return false;
  }
  // Tests the size of the whole file, not limit, so an oversized file is refused even when six
  // bytes are wanted.
  if (static_cast<uint64_t>(size) > kMaxFileBytes) {
    reason = "cannot read " + path + ": larger than 256 MiB";
    return false;
  }
  // A 1000-byte file gives 6 with limit 6 and 1000 with SIZE_MAX; a 4-byte file gives 4.
  const auto count =
      static_cast<std::streamoff>(std::min<uint64_t>(static_cast<uint64_t>(size), limit));
  out.assign(static_cast<size_t>(count), 0);
  if (count > 0 && !in.read(reinterpret_cast<char*>(out.data()), count)) {
    reason = "cannot read " + path + ": read error";
    return false;
  }
  return true;
}

// Members are built in the order the class declares them, so loop_ exists before host_ and host_
// before control_; keep that order.
HeadlessSession::HeadlessSession(int widthPx, int heightPx, anigif::ucAniGIFEvents* events)
    : events_(events), host_(loop_, widthPx, heightPx), control_(host_, events) {
  host_.SetUserMode(true);
}

LoadResult HeadlessSession::LoadFile(const std::string& path, int32_t delayAnimation) {
  if (IsRemoteAddress(path)) {
    control_.DelayAnimation(delayAnimation);
    return LoadRemote(control_, host_, events_, path, downloads_);
  }
  LoadResult result;
  // The signature is all that is read before the control's own load; the
  // whole stream is read again only to tell why a load failed.
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kSignatureBytes, bytes, result.reason)) {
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
  if (!ReadFileBytes(path, bytes, result.reason)) {
    result.outcome = LoadOutcome::Unreadable;
    return result;
  }
  anigif::ParsedGif parsed;
  const vb::ByteArray buffer = vb::ByteArray::FromBytes(1, bytes.data(), bytes.size());
  // Zero means that the parser refused the stream; otherwise parsing worked and the failure is put
  // down to building the frames.
  if (anigif::ParseGifStream(buffer, parsed) == 0) {
    result.outcome = LoadOutcome::Refused;
    result.reason = RefusedReason(path);
  } else {
    result.outcome = LoadOutcome::BuildFailed;
    result.reason =
        "building the frames of " + path + " failed (its drawing surfaces are too large to make)";
  }
  return result;
}

// Gives no sign when frames are still missing at the end, so a caller that depends on one has to
// check, as RunExport does with CurrentFrame.
void HeadlessSession::FinishBuild() {
  for (int i = 0; i < kMaxBuildTimers; ++i) {
    if (control_.BuiltFrames() >= control_.FrameCount()) return;
    if (!loop_.RunNextTimer()) return;
  }
}

}  // namespace anigif_tool
