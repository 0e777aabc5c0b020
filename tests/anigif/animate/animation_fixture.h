#pragma once
// The animation tests' fixture: a control on the shared rig over a clock of
// the fixture's own (more controls may join it), with its events recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/user/virtual_clock_loop.h"
#include "tests/support/control_event_log.h"
#include "tests/support/control_rig.h"

namespace anigif::testing {

using Event = testsupport::ControlEvent;
using testsupport::ControlRig;
using testsupport::FrameChangedEvent;
using testsupport::LoopsEndedEvent;

class AnimationTest : public ::testing::Test {
 protected:
  ucAniGIF& c() { return rig.c(); }

  // Loads with DelayAnimation 0, so the frame timer runs from the load on,
  // and forgets the events of the load.
  void LoadImmediate(const std::vector<uint8_t>& gif) {
    ASSERT_TRUE(rig.Load(gif, 0));
    rig.log.Clear();
  }

  user::VirtualClockLoop loop;
  ControlRig rig{loop, 16, 16};
};

}  // namespace anigif::testing
