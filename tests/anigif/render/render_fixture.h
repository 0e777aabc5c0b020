#pragma once
// A control on a headless host, with helpers to load a GIF made by the GIF
// builder and to read the surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/user/virtual_clock_loop.h"
#include "tests/anigif/render/render_internals.h"
#include "tests/support/gif_builder.h"

namespace render_test {

using Internals = anigif::ucAniGIFRenderInternals;
using testsupport::Rgb;

// 0x00RRGGBB of a builder colour, as the host's PixelAt reports it.
inline uint32_t Px(const Rgb& c) {
  return static_cast<uint32_t>(testsupport::ColorValue(c));
}
// 0x00BBGGRR (a colour property or the host's back colour) of a builder colour.
inline uint32_t ColorRef(const Rgb& c) {
  return uint32_t{c.r} | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16);
}

// Records the FrameChanged events.
class EventLog : public anigif::ucAniGIFEvents {
 public:
  void FrameChanged(int32_t FrameIndex, bool& viaTimer) override {
    frames.emplace_back(FrameIndex, viaTimer);
  }
  std::vector<std::pair<int32_t, bool>> frames;
};

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr Rgb kBack{0x20, 0x40, 0x60};  // the surface's erase colour

  // A fresh host of the given client size and a control on it.
  void MakeControl(int width, int height, bool runMode = true) {
    control_.reset();
    host_ = std::make_unique<headless::HeadlessHost>(loop_, width, height);
    host_->SetUserMode(runMode);
    host_->SetBackColor(ColorRef(kBack));
    control_ = std::make_unique<anigif::ucAniGIF>(*host_, &events_);
  }

  bool Load(const std::vector<uint8_t>& gif) {
    vb::ByteArray bytes = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
    return control_->LoadAnimatedGIF_Array(bytes);
  }

  uint32_t At(int x, int y) const { return host_->PixelAt(x, y); }

  // Every surface pixel, rows top-down.
  std::vector<uint32_t> Snapshot() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < host_->height(); ++y) {
      for (int x = 0; x < host_->width(); ++x) out.push_back(At(x, y));
    }
    return out;
  }

  void TearDown() override {
    control_.reset();
    host_.reset();
  }

  user::VirtualClockLoop loop_;
  EventLog events_;
  std::unique_ptr<headless::HeadlessHost> host_;
  std::unique_ptr<anigif::ucAniGIF> control_;
};

}  // namespace render_test
