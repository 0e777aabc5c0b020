#pragma once
// One control sited on a headless host at run time, over a virtual clock, with
// every event it raises recorded: what a test needs to load a GIF from bytes,
// drive the clock and read what the control painted.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/user/virtual_clock_loop.h"
#include "tests/support/control_event_log.h"

namespace testsupport {

namespace rig_detail {
// What the rig owns beside its public members; a base, so that it is made
// before them and goes after them.
struct Owned {
  std::unique_ptr<user::VirtualClockLoop> clock;        // none on another's clock
  std::unique_ptr<host::ControlHost> sharedWindowHost;  // set with a shared window
};
}  // namespace rig_detail

class ControlRig : private rig_detail::Owned {
 public:
  // On a clock of its own; the size is the control's client size in pixels.
  explicit ControlRig(int widthPx = 64, int heightPx = 64);
  // On another's clock, so that several controls share one loop; the clock
  // must outlive the rig. With sharedWindow the control finds that window as
  // its container's in place of its host's own, so two controls can share one.
  ControlRig(user::VirtualClockLoop& sharedClock, int widthPx, int heightPx,
             user::HWND sharedWindow = nullptr);
  // The control goes first (a test may have destroyed it already), then its host.
  ~ControlRig();
  ControlRig(const ControlRig&) = delete;
  ControlRig& operator=(const ControlRig&) = delete;

  anigif::ucAniGIF& c() { return *control; }
  const anigif::ucAniGIF& c() const { return *control; }

  // Loads the bytes (an array from index 0) through LoadAnimatedGIF_Array;
  // returns its result.
  bool Load(const std::vector<uint8_t>& gif);
  // The same after DelayAnimation(delayAnimation): 0 builds every frame during the load.
  bool Load(const std::vector<uint8_t>& gif, int32_t delayAnimation);

  // The window the control's timers run on, and their identifier.
  user::HWND window() const;
  uintptr_t TimerId() const { return reinterpret_cast<uintptr_t>(control.get()); }
  // The interval of the control's timer, if one is armed.
  std::optional<uint32_t> ArmedInterval() const;

  // The client surface as 0x00RRGGBB per pixel, rows top-down.
  std::vector<uint32_t> Pixels() const;

  user::VirtualClockLoop& loop;
  headless::HeadlessHost host;
  ControlEventLog log;
  std::unique_ptr<anigif::ucAniGIF> control;
};

}  // namespace testsupport
