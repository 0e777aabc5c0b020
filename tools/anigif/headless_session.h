#pragma once
// One control at run time on the headless host and the virtual clock, and the
// loading of a GIF file into it with a reason when that fails. Shared by the
// tool's commands.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/host/async_read.h"
#include "platform/user/virtual_clock_loop.h"
#include "tools/anigif/remote_address.h"

namespace anigif_tool {

enum class LoadOutcome {
  Loaded,
  Unreadable,      // the file cannot be opened or read
  NotGif,          // its first bytes are no GIF87a or GIF89a signature
  Refused,         // the parser found no image it could enter
  BuildFailed,     // the frames could not be built (a surface too large to make)
  DownloadFailed,  // the control raised RemoteLoadFailure, or no answer came in time
};

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::Unreadable;
  std::string reason;  // one line for stderr when not loaded
  bool ok() const { return outcome == LoadOutcome::Loaded; }
};

// Streams above this are not read (the control refuses them too).
inline constexpr uint64_t kMaxFileBytes = uint64_t{256} << 20;

class HeadlessSession {
 public:
  // A run-mode control of the given client size; events go to `events` if given.
  explicit HeadlessSession(int widthPx = 320, int heightPx = 240,
                           anigif::ucAniGIFEvents* events = nullptr);
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  user::VirtualClockLoop& loop() { return loop_; }
  headless::HeadlessHost& host() { return host_; }
  anigif::ucAniGIF& control() { return control_; }

  // Sets DelayAnimation, then loads the file through the control's file load,
  // or an http:// or https:// address through its remote load.
  // DelayAnimation 2 (the default) builds every frame on the deferred-build
  // timer and starts no animation; FinishBuild runs that timer.
  LoadResult LoadFile(const std::string& path, int32_t delayAnimation = 2);

  // Runs the deferred build to its end: fires due timers until frames 2 and up
  // are built or nothing is armed.
  void FinishBuild();

 private:
  anigif::ucAniGIFEvents* events_;
  user::VirtualClockLoop loop_;
  // Outlives the host, which cancels its downloads when it goes.
  std::unique_ptr<host::DownloadService> downloads_;  // made by the first remote load
  headless::HeadlessHost host_;
  anigif::ucAniGIF control_;
};

// Why the parser refused source, for stderr.
std::string RefusedReason(const std::string& source);

// Reads a whole file; false with a reason when it cannot. An http:// or
// https:// address is downloaded through a control's remote load.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& reason);
// The first limit bytes of a local file (all of it when shorter), with the
// same checks and reasons as ReadFileBytes.
bool ReadFilePrefix(const std::string& path, size_t limit, std::vector<uint8_t>& out,
                    std::string& reason);

}  // namespace anigif_tool
