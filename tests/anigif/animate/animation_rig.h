#pragma once
// A control on the headless host over a virtual clock, with its events
// recorded (and optionally answered by a handler), for the animation tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/user/virtual_clock_loop.h"

namespace anigif::testing {

struct Event {
  enum Kind { kFrameChanged, kLoopsEnded } kind;
  int32_t frameIndex = 0;  // FrameChanged only
  bool viaTimer = false;   // FrameChanged only
  uint64_t time = 0;       // virtual clock
  bool operator==(const Event&) const = default;
};

inline Event Frame(int32_t index, bool viaTimer, uint64_t time) {
  return {Event::kFrameChanged, index, viaTimer, time};
}
inline Event LoopsEnd(uint64_t time) {
  return {Event::kLoopsEnded, 0, false, time};
}

std::string Describe(const Event& e);
inline void PrintTo(const Event& e, std::ostream* os) {
  *os << Describe(e);
}

// Records every event; a test may hook a handler that runs inside the event.
class EventLog final : public ucAniGIFEvents {
 public:
  explicit EventLog(const user::VirtualClockLoop& loop) : loop_(loop) {}
  void FrameChanged(int32_t FrameIndex, bool& viaTimer) override;
  void LoopsEnded() override;

  std::vector<Event> events;
  std::function<void(int32_t frameIndex, bool viaTimer)> onFrameChanged;
  std::function<void()> onLoopsEnded;

  // The FrameIndex of every timer-driven FrameChanged, in order.
  std::vector<int32_t> TimerFrames() const;
  int LoopsEndedCount() const;
  void Clear() { events.clear(); }

 private:
  const user::VirtualClockLoop& loop_;
};

// One control on its own headless host. With sharedWindow the control finds
// that window as its container's instead of its host's own, so two controls
// can share one window.
class Rig {
 public:
  explicit Rig(user::VirtualClockLoop& loop, int widthPx = 16, int heightPx = 16,
               user::HWND sharedWindow = nullptr);
  ~Rig();

  // Loads the bytes through LoadAnimatedGIF_Array; returns its result.
  bool Load(const std::vector<uint8_t>& gif);
  // The interval of this control's timer, if one is armed.
  std::optional<uint32_t> ArmedInterval() const;
  uintptr_t TimerId() const { return reinterpret_cast<uintptr_t>(control.get()); }

  user::VirtualClockLoop& loop;
  headless::HeadlessHost host;
  EventLog log;
  std::unique_ptr<host::ControlHost> sharedHost;  // set with sharedWindow
  std::unique_ptr<ucAniGIF> control;
  user::HWND window() const;
};

}  // namespace anigif::testing
