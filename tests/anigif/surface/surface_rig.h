#pragma once
// The surface tests' fixture, and a snapshot of what a load may change, so a
// test can say "the control is as it was".
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "tests/support/control_rig.h"

namespace anigif::surfacetest {

// What a load changes: the frames, the image information and the stream held.
struct Snapshot {
  int32_t frameCount = 0;
  int32_t currentFrame = 0;
  int32_t width = 0, height = 0, loops = 0;
  std::vector<GifFrame> frames;
  bool bufferHasStorage = false;
  int32_t bufferLower = 0;
  std::vector<uint8_t> buffer;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const ucAniGIF& c);
void PrintTo(const Snapshot& s, std::ostream* os);

// The control's stream as bytes, after checking it is indexed from 1.
std::vector<uint8_t> BufferBytes(const ucAniGIF& c);

// A control on the shared rig, 100 x 80 pixels at run time, with its events
// in `log`.
class SurfaceTest : public ::testing::Test, protected testsupport::ControlRig {
 protected:
  SurfaceTest() : ControlRig(100, 80) {}

  void DesignMode() { host.SetUserMode(false); }
  // The colour of the surface's centre after a paint.
  uint32_t CentrePixel();
};

}  // namespace anigif::surfacetest
