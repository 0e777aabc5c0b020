#include "tests/support/control_event_log.h"

#include <algorithm>
#include <sstream>

namespace testsupport {

std::string_view EventName(ControlEvent::Kind kind) {
  switch (kind) {
    case ControlEvent::Kind::kClick:
      return "Click";
    case ControlEvent::Kind::kMouseDown:
      return "MouseDown";
    case ControlEvent::Kind::kMouseUp:
      return "MouseUp";
    case ControlEvent::Kind::kMouseMove:
      return "MouseMove";
    case ControlEvent::Kind::kLoopsEnded:
      return "LoopsEnded";
    case ControlEvent::Kind::kFrameChanged:
      return "FrameChanged";
    case ControlEvent::Kind::kRemoteLoadComplete:
      return "RemoteLoadComplete";
    case ControlEvent::Kind::kRemoteLoadFailure:
      return "RemoteLoadFailure";
  }
  return "?";
}

std::string Describe(const ControlEvent& e) {
  std::ostringstream os;
  os << EventName(e.kind);
  switch (e.kind) {
    case ControlEvent::Kind::kFrameChanged:
      os << "(" << e.frameIndex << ", " << (e.viaTimer ? "true" : "false") << ")";
      break;
    case ControlEvent::Kind::kMouseDown:
    case ControlEvent::Kind::kMouseUp:
    case ControlEvent::Kind::kMouseMove:
      os << "(" << e.button << ", " << e.shift << ", " << e.x << ", " << e.y << ")";
      break;
    case ControlEvent::Kind::kRemoteLoadComplete:
      os << "(" << e.gifWidth << ", " << e.gifHeight << ")";
      break;
    default:
      break;
  }
  os << " @" << e.time;
  return os.str();
}

void PrintTo(const ControlEvent& e, std::ostream* os) {
  *os << Describe(e);
}

ControlEvent ControlEventLog::Stamped(ControlEvent::Kind kind) const {
  ControlEvent e;
  e.kind = kind;
  e.time = clock_.Now();
  return e;
}

void ControlEventLog::Click() {
  events.push_back(Stamped(ControlEvent::Kind::kClick));
}

void ControlEventLog::RecordMouse(ControlEvent::Kind kind, int16_t& button, int16_t& shift,
                                  float& x, float& y) {
  ControlEvent e = Stamped(kind);
  e.button = button;
  e.shift = shift;
  e.x = x;
  e.y = y;
  events.push_back(e);
  if (onMouse) onMouse(button, shift, x, y);
}

void ControlEventLog::MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y) {
  RecordMouse(ControlEvent::Kind::kMouseDown, Button, Shift, X, Y);
}

void ControlEventLog::MouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y) {
  RecordMouse(ControlEvent::Kind::kMouseUp, Button, Shift, X, Y);
}

void ControlEventLog::MouseMove(int16_t& Button, int16_t& Shift, float& X, float& Y) {
  RecordMouse(ControlEvent::Kind::kMouseMove, Button, Shift, X, Y);
}

void ControlEventLog::LoopsEnded() {
  events.push_back(Stamped(ControlEvent::Kind::kLoopsEnded));
  if (onLoopsEnded) onLoopsEnded();
}

void ControlEventLog::FrameChanged(int32_t FrameIndex, bool& viaTimer) {
  ControlEvent e = Stamped(ControlEvent::Kind::kFrameChanged);
  e.frameIndex = FrameIndex;
  e.viaTimer = viaTimer;
  events.push_back(e);
  if (onFrameChanged) onFrameChanged(FrameIndex, viaTimer);
}

void ControlEventLog::RemoteLoadComplete(float gifWidth, float gifHeight, bool& Cancel) {
  ControlEvent e = Stamped(ControlEvent::Kind::kRemoteLoadComplete);
  e.gifWidth = gifWidth;
  e.gifHeight = gifHeight;
  events.push_back(e);
  Cancel = cancelRemoteLoad;
  if (onRemoteLoadComplete) onRemoteLoadComplete(gifWidth, gifHeight);
}

void ControlEventLog::RemoteLoadFailure() {
  events.push_back(Stamped(ControlEvent::Kind::kRemoteLoadFailure));
}

std::vector<ControlEvent> ControlEventLog::Of(ControlEvent::Kind kind) const {
  std::vector<ControlEvent> out;
  std::copy_if(events.begin(), events.end(), std::back_inserter(out),
               [kind](const ControlEvent& e) { return e.kind == kind; });
  return out;
}

int ControlEventLog::Count(ControlEvent::Kind kind) const {
  return static_cast<int>(std::count_if(events.begin(), events.end(),
                                        [kind](const ControlEvent& e) { return e.kind == kind; }));
}

std::vector<std::pair<int32_t, bool>> ControlEventLog::FrameChanges() const {
  std::vector<std::pair<int32_t, bool>> out;
  for (const ControlEvent& e : Of(ControlEvent::Kind::kFrameChanged)) {
    out.emplace_back(e.frameIndex, e.viaTimer);
  }
  return out;
}

std::vector<int32_t> ControlEventLog::TimerFrames() const {
  std::vector<int32_t> out;
  for (const ControlEvent& e : Of(ControlEvent::Kind::kFrameChanged)) {
    if (e.viaTimer) out.push_back(e.frameIndex);
  }
  return out;
}

std::vector<uint64_t> ControlEventLog::TimerFrameTimes() const {
  std::vector<uint64_t> out;
  for (const ControlEvent& e : Of(ControlEvent::Kind::kFrameChanged)) {
    if (e.viaTimer) out.push_back(e.time);
  }
  return out;
}

std::vector<std::pair<float, float>> ControlEventLog::RemoteCompletes() const {
  std::vector<std::pair<float, float>> out;
  for (const ControlEvent& e : Of(ControlEvent::Kind::kRemoteLoadComplete)) {
    out.emplace_back(e.gifWidth, e.gifHeight);
  }
  return out;
}

}  // namespace testsupport
