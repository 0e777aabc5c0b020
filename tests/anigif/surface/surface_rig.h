#pragma once
// A control on the headless host with its events recorded, and a snapshot of
// what a load may change, so a test can say "the control is as it was".
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/user/virtual_clock_loop.h"

namespace anigif::surfacetest {

class Recorder final : public ucAniGIFEvents {
 public:
  void FrameChanged(int32_t FrameIndex, bool& viaTimer) override {
    frameChanges.emplace_back(FrameIndex, viaTimer);
    if (onFrameChanged) onFrameChanged();
  }
  void RemoteLoadComplete(float gifWidth, float gifHeight, bool& Cancel) override {
    completes.emplace_back(gifWidth, gifHeight);
    Cancel = cancel;
    if (onComplete) onComplete();
  }
  void RemoteLoadFailure() override { ++failures; }

  bool RemoteOutcome() const { return !completes.empty() || failures > 0; }

  std::vector<std::pair<int32_t, bool>> frameChanges;
  std::vector<std::pair<float, float>> completes;
  int failures = 0;
  bool cancel = false;                   // what the RemoteLoadComplete handler answers
  std::function<void()> onComplete;      // runs inside RemoteLoadComplete
  std::function<void()> onFrameChanged;  // runs inside FrameChanged
};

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

class SurfaceTest : public ::testing::Test {
 protected:
  SurfaceTest() : control(std::make_unique<ucAniGIF>(host, &events)) {}

  void DesignMode() { host.SetUserMode(false); }
  // Loads through LoadAnimatedGIF_Array; returns its result.
  bool LoadBytes(const std::vector<uint8_t>& gif);
  // The colour of the surface's centre after a paint.
  uint32_t CentrePixel();

  user::VirtualClockLoop loop;
  headless::HeadlessHost host{loop, 100, 80};
  Recorder events;
  std::unique_ptr<ucAniGIF> control;
};

}  // namespace anigif::surfacetest
