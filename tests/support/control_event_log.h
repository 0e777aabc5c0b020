#pragma once
// Every event a control raises, in order, with its arguments and the virtual
// time it came at; a test may hook a handler that runs inside an event, after
// it is recorded, to call back into the control.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anigif/surface/events.h"
#include "platform/user/virtual_clock_loop.h"

namespace testsupport {

struct ControlEvent {
  // One for each event of anigif::ucAniGIFEvents, in its order.
  enum class Kind {
    kClick,
    kMouseDown,
    kMouseUp,
    kMouseMove,
    kLoopsEnded,
    kFrameChanged,
    kRemoteLoadComplete,
    kRemoteLoadFailure,
  };

  Kind kind = Kind::kClick;
  int32_t frameIndex = 0;             // FrameChanged
  bool viaTimer = false;              // FrameChanged
  int16_t button = 0, shift = 0;      // the mouse events
  float x = 0, y = 0;                 // the mouse events, in the container's units
  float gifWidth = 0, gifHeight = 0;  // RemoteLoadComplete, in the container's units
  uint64_t time = 0;                  // on the log's virtual clock
  bool operator==(const ControlEvent&) const = default;
};

// The event's name as the control's interface spells it ("FrameChanged").
std::string_view EventName(ControlEvent::Kind kind);
// The event with its arguments, as a failure message shows it.
std::string Describe(const ControlEvent& e);
void PrintTo(const ControlEvent& e, std::ostream* os);

inline ControlEvent FrameChangedEvent(int32_t frameIndex, bool viaTimer, uint64_t time) {
  ControlEvent e;
  e.kind = ControlEvent::Kind::kFrameChanged;
  e.frameIndex = frameIndex;
  e.viaTimer = viaTimer;
  e.time = time;
  return e;
}
inline ControlEvent LoopsEndedEvent(uint64_t time) {
  ControlEvent e;
  e.kind = ControlEvent::Kind::kLoopsEnded;
  e.time = time;
  return e;
}

class ControlEventLog final : public anigif::ucAniGIFEvents {
 public:
  // Events are stamped with the clock's time; the clock must outlive the log.
  explicit ControlEventLog(const user::VirtualClockLoop& clock) : clock_(clock) {}

  void Click() override;
  void MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y) override;
  void MouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y) override;
  void MouseMove(int16_t& Button, int16_t& Shift, float& X, float& Y) override;
  void LoopsEnded() override;
  void FrameChanged(int32_t FrameIndex, bool& viaTimer) override;
  void RemoteLoadComplete(float gifWidth, float gifHeight, bool& Cancel) override;
  void RemoteLoadFailure() override;

  std::vector<ControlEvent> events;

  // Handlers, each run inside its event after the event is recorded.
  std::function<void(int32_t frameIndex, bool viaTimer)> onFrameChanged;
  std::function<void()> onLoopsEnded;
  std::function<void(float gifWidth, float gifHeight)> onRemoteLoadComplete;
  // For the three mouse events; it may change the arguments, as a handler can.
  std::function<void(int16_t& button, int16_t& shift, float& x, float& y)> onMouse;
  // What RemoteLoadComplete's Cancel is answered with.
  bool cancelRemoteLoad = false;

  // The recorded events of one kind, and how many there are.
  std::vector<ControlEvent> Of(ControlEvent::Kind kind) const;
  int Count(ControlEvent::Kind kind) const;
  // Every FrameChanged as (FrameIndex, viaTimer).
  std::vector<std::pair<int32_t, bool>> FrameChanges() const;
  // The FrameIndex of every timer-driven FrameChanged, and the times they came at.
  std::vector<int32_t> TimerFrames() const;
  std::vector<uint64_t> TimerFrameTimes() const;
  int LoopsEndedCount() const { return Count(ControlEvent::Kind::kLoopsEnded); }
  // Every RemoteLoadComplete as (gifWidth, gifHeight).
  std::vector<std::pair<float, float>> RemoteCompletes() const;
  int RemoteFailures() const { return Count(ControlEvent::Kind::kRemoteLoadFailure); }
  // A remote load has reported its outcome, either way.
  bool RemoteOutcome() const { return !RemoteCompletes().empty() || RemoteFailures() > 0; }

  void Clear() { events.clear(); }

 private:
  ControlEvent Stamped(ControlEvent::Kind kind) const;
  void RecordMouse(ControlEvent::Kind kind, int16_t& button, int16_t& shift, float& x, float& y);

  const user::VirtualClockLoop& clock_;
};

}  // namespace testsupport
