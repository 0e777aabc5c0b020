/*
 * Runs a control on a headless host over a virtual clock and keeps the events it raises as a list
 * with their times. Rig hands its log to the control as the event receiver, and the log stores
 * each event before it calls the test's hook. Rigs can share a clock and a window; their timers
 * are then told apart by the control's address, which serves as the timer id.
 */
#include "animation_rig.h"

#include <sstream>

#include "tests/support/forwarding_host.h"

namespace anigif::testing {

namespace {

// Forwards every service to a headless host except the container window.
class SharedWindow final : public testsupport::ForwardingHost {
 public:
  SharedWindow(headless::HeadlessHost& inner, user::HWND window)
      : ForwardingHost(inner), window_(window) {}
  // A null answer from the inner host is passed on, so the shared window appears only under names
  // for which that host has a window.
  user::HWND ParentWindow(const std::string& name) const override {
    return in_.ParentWindow(name) != nullptr ? window_ : nullptr;
  }

 private:
  user::HWND window_;
};

}  // namespace

std::string Describe(const Event& e) {
  std::ostringstream os;
  if (e.kind == Event::kFrameChanged) {
    os << "FrameChanged(" << e.frameIndex << ", " << (e.viaTimer ? "true" : "false") << ") @"
       << e.time;
  } else {
    os << "LoopsEnded @" << e.time;
  }
  return os.str();
}

void EventLog::FrameChanged(int32_t FrameIndex, bool& viaTimer) {
  // Stored before the hook runs, so events that the hook itself sets off come later in the list
  // than the one that caused them.
  events.push_back(Frame(FrameIndex, viaTimer, loop_.Now()));
  if (onFrameChanged) onFrameChanged(FrameIndex, viaTimer);
}

void EventLog::LoopsEnded() {
  events.push_back(LoopsEnd(loop_.Now()));
  if (onLoopsEnded) onLoopsEnded();
}

std::vector<int32_t> EventLog::TimerFrames() const {
  std::vector<int32_t> out;
  for (const Event& e : events) {
    if (e.kind == Event::kFrameChanged && e.viaTimer) out.push_back(e.frameIndex);
  }
  return out;
}

int EventLog::LoopsEndedCount() const {
  int n = 0;
  for (const Event& e : events) n += e.kind == Event::kLoopsEnded ? 1 : 0;
  return n;
}

Rig::Rig(user::VirtualClockLoop& clock, int widthPx, int heightPx, user::HWND sharedWindow)
    : loop(clock), host(clock, widthPx, heightPx), log(clock) {
  if (sharedWindow != nullptr) {
    sharedHost = std::make_unique<SharedWindow>(host, sharedWindow);
    control = std::make_unique<ucAniGIF>(*sharedHost, &log);
  } else {
    control = std::make_unique<ucAniGIF>(host, &log);
  }
}

Rig::~Rig() {
  // The control holds on to the host and the log, so it goes while both still exist.
  control.reset();
}

user::HWND Rig::window() const {
  // This has to be the window the control itself finds, since ArmedInterval looks its timer up by
  // window and id.
  return sharedHost ? sharedHost->ParentWindow("hWnd") : host.ContainerWindow();
}

bool Rig::Load(const std::vector<uint8_t>& gif) {
  vb::ByteArray bytes = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
  return control->LoadAnimatedGIF_Array(bytes);
}

std::optional<uint32_t> Rig::ArmedInterval() const {
  return loop.TimerInterval(window(), TimerId());
}

}  // namespace anigif::testing
