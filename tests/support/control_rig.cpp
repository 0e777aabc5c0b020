#include "tests/support/control_rig.h"

#include <string>

#include "tests/support/forwarding_host.h"

namespace testsupport {

namespace {

// Forwards every service to a headless host except the container window.
class SharedWindowHost final : public ForwardingHost {
 public:
  SharedWindowHost(headless::HeadlessHost& inner, user::HWND window)
      : ForwardingHost(inner), window_(window) {}
  user::HWND ParentWindow(const std::string& name) const override {
    return in_.ParentWindow(name) != nullptr ? window_ : nullptr;
  }

 private:
  user::HWND window_;
};

}  // namespace

ControlRig::ControlRig(int widthPx, int heightPx)
    : Owned{std::make_unique<user::VirtualClockLoop>(), nullptr},
      loop(*clock),
      host(loop, widthPx, heightPx),
      log(loop),
      control(std::make_unique<anigif::ucAniGIF>(host, &log)) {}

ControlRig::ControlRig(user::VirtualClockLoop& sharedClock, int widthPx, int heightPx,
                       user::HWND sharedWindow)
    : loop(sharedClock), host(sharedClock, widthPx, heightPx), log(sharedClock) {
  if (sharedWindow != nullptr) {
    sharedWindowHost = std::make_unique<SharedWindowHost>(host, sharedWindow);
  }
  control = std::make_unique<anigif::ucAniGIF>(
      sharedWindowHost ? *sharedWindowHost : static_cast<host::ControlHost&>(host), &log);
}

ControlRig::~ControlRig() {
  control.reset();
}

bool ControlRig::Load(const std::vector<uint8_t>& gif) {
  vb::ByteArray bytes = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
  return control->LoadAnimatedGIF_Array(bytes);
}

bool ControlRig::Load(const std::vector<uint8_t>& gif, int32_t delayAnimation) {
  control->DelayAnimation(delayAnimation);
  return Load(gif);
}

user::HWND ControlRig::window() const {
  return sharedWindowHost ? sharedWindowHost->ParentWindow("hWnd") : host.ContainerWindow();
}

std::optional<uint32_t> ControlRig::ArmedInterval() const {
  return loop.TimerInterval(window(), TimerId());
}

std::vector<uint32_t> ControlRig::Pixels() const {
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(host.width()) * static_cast<size_t>(host.height()));
  for (int y = 0; y < host.height(); ++y) {
    for (int x = 0; x < host.width(); ++x) out.push_back(host.PixelAt(x, y));
  }
  return out;
}

}  // namespace testsupport
