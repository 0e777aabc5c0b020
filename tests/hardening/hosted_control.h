#pragma once
// One control on a headless host at run time, with its virtual-clock loop, and
// the few driving steps the hardening tests repeat: a byte-array load, a paint
// of every frame through the step command, and the surface read back.
#include <cstdint>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/user/virtual_clock_loop.h"

namespace hardening {

struct HostedControl {
  explicit HostedControl(int widthPx = 48, int heightPx = 32)
      : host(loop, widthPx, heightPx), control(host, nullptr) {}

  // DelayAnimation 0 builds every frame during the load.
  bool Load(const std::vector<uint8_t>& gif, int32_t delayAnimation = 0) {
    control.DelayAnimation(delayAnimation);
    vb::ByteArray bytes = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
    return control.LoadAnimatedGIF_Array(bytes);
  }

  // Paints the current frame, then steps through up to maxSteps more frames,
  // painting each.
  void PaintFrames(int32_t maxSteps) {
    host.Paint();
    const int32_t steps = control.FrameCount() < maxSteps ? control.FrameCount() : maxSteps;
    for (int32_t k = 0; k < steps; ++k) {
      control.Action(3);
      host.Paint();
    }
  }

  // The client surface as 0x00RRGGBB per pixel, rows top-down.
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(host.width()) * host.height());
    for (int y = 0; y < host.height(); ++y) {
      for (int x = 0; x < host.width(); ++x) out.push_back(host.PixelAt(x, y));
    }
    return out;
  }

  user::VirtualClockLoop loop;
  headless::HeadlessHost host;
  anigif::ucAniGIF control;
};

}  // namespace hardening
