#include "animation_rig.h"

#include <sstream>

namespace anigif::testing {

namespace {

// Forwards every service to a headless host except the container window.
class SharedWindow final : public host::ControlHost {
 public:
  SharedWindow(headless::HeadlessHost& inner, user::HWND window) : in_(inner), window_(window) {}

  void Attach(host::HostedControl* control) override { in_.Attach(control); }
  bool AmbientUserMode() const override { return in_.AmbientUserMode(); }
  float ScaleWidth() const override { return in_.ScaleWidth(); }
  float ScaleHeight() const override { return in_.ScaleHeight(); }
  gdi::HDC hDC() const override { return in_.hDC(); }
  int32_t DrawStyle() const override { return in_.DrawStyle(); }
  void SetDrawStyle(int32_t style) override { in_.SetDrawStyle(style); }
  uint32_t ForeColor() const override { return in_.ForeColor(); }
  void SetForeColor(uint32_t color) override { in_.SetForeColor(color); }
  void Refresh() override { in_.Refresh(); }
  float ScaleX(float v, host::ScaleUnit from, host::ScaleUnit to) const override {
    return in_.ScaleX(v, from, to);
  }
  float ScaleY(float v, host::ScaleUnit from, host::ScaleUnit to) const override {
    return in_.ScaleY(v, from, to);
  }
  void SetExtent(float w, float h) override { in_.SetExtent(w, h); }
  user::HWND ParentWindow(const std::string& name) const override {
    return in_.ParentWindow(name) != nullptr ? window_ : nullptr;
  }
  bool Enabled() const override { return in_.Enabled(); }
  void SetEnabled(bool enabled) override { in_.SetEnabled(enabled); }
  int16_t MousePointer() const override { return in_.MousePointer(); }
  void SetMousePointer(int16_t pointer) override { in_.SetMousePointer(pointer); }
  picture::PicturePtr MouseIcon() const override { return in_.MouseIcon(); }
  void SetMouseIcon(picture::PicturePtr icon) override { in_.SetMouseIcon(std::move(icon)); }
  void PropertyChanged(const std::string& name) override { in_.PropertyChanged(name); }
  std::unique_ptr<store::PropertyBag> NewPropertyBag() const override {
    return in_.NewPropertyBag();
  }
  void AsyncRead(const std::string& target, host::AsyncReadType type, const std::string& name,
                 uint32_t options) override {
    in_.AsyncRead(target, type, name, options);
  }
  void CancelAsyncRead(const std::string& name) override { in_.CancelAsyncRead(name); }
  int32_t MsgBox(const std::string& text, uint32_t flags, const std::string& title) override {
    return in_.MsgBox(text, flags, title);
  }

 private:
  headless::HeadlessHost& in_;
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
  control.reset();
}

user::HWND Rig::window() const {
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
