#pragma once
// A control on the shared rig, made afresh at the size a test asks for over a
// surface erased to a known colour, with readers of the surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/user/virtual_clock_loop.h"
#include "tests/anigif/render/render_internals.h"
#include "tests/support/control_rig.h"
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

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr Rgb kBack{0x20, 0x40, 0x60};  // the surface's erase colour

  // A fresh host of the given client size and a control on it.
  void MakeControl(int width, int height, bool runMode = true) {
    rig_.reset();
    rig_ = std::make_unique<testsupport::ControlRig>(loop_, width, height);
    host().SetUserMode(runMode);
    host().SetBackColor(ColorRef(kBack));
  }

  headless::HeadlessHost& host() { return rig_->host; }
  anigif::ucAniGIF& control() { return rig_->c(); }
  bool Load(const std::vector<uint8_t>& gif) { return rig_->Load(gif); }
  uint32_t At(int x, int y) const { return rig_->host.PixelAt(x, y); }
  // Every surface pixel, rows top-down.
  std::vector<uint32_t> Snapshot() const { return rig_->Pixels(); }
  // The surface painted over the back colour: what the control leaves open
  // shows it, so two back colours tell open from painted.
  std::vector<uint32_t> PaintOver(const Rgb& back) {
    host().SetBackColor(ColorRef(back));
    host().Paint();
    return Snapshot();
  }

  void TearDown() override { rig_.reset(); }

  user::VirtualClockLoop loop_;
  std::unique_ptr<testsupport::ControlRig> rig_;
};

}  // namespace render_test
