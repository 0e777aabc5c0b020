#pragma once
// White-box access to the load pipeline's members, and a fixture of a control
// on the shared rig with readers of its frame strip.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/gdi/gdi.h"
#include "tests/support/control_rig.h"

namespace anigif {

struct ucAniGIFDecodeInternals {
  static void SetBuffer(ucAniGIF& c, const std::vector<uint8_t>& bytes) {
    c.GifBuffer = vb::ByteArray::FromBytes(1, bytes.data(), bytes.size());
  }
  static void SetBuffer(ucAniGIF& c, vb::ByteArray buffer) { c.GifBuffer = std::move(buffer); }
  static const OneBasedArray<FrameSpan>& Spans(const ucAniGIF& c) { return c.FrameSpans; }
  static const vb::ByteArray& FrameGif(const ucAniGIF& c) { return c.FrameGif; }
  static const std::vector<int32_t>& MaskColorTable(const ucAniGIF& c) { return c.MaskColorTable; }
  static int32_t MirroredValue(const ucAniGIF& c) { return c.mirrored_; }
  static uint64_t Generation(const ucAniGIF& c) { return c.loadGeneration_; }
  static uintptr_t ThunkBlock(const ucAniGIF& c) { return c.ThunkBlock; }
  static void SetCachedTables(ucAniGIF& c, ColorTableSet t) { c.CachedColorTables = std::move(t); }
};

namespace decode_test {

using Internals = ucAniGIFDecodeInternals;

class ControlFixture : public ::testing::Test {
 protected:
  void SetUp() override { baseline = gdi::GetLiveCounts(); }

  // GifBuffer = bytes, then the pipeline, with the given DelayAnimation value.
  int32_t Load(const std::vector<uint8_t>& bytes, int32_t delayAnimation = 0) {
    c().DelayAnimation(delayAnimation);
    Internals::SetBuffer(c(), bytes);
    return c().LoadGifBuffer();
  }

  ucAniGIF& c() { return rig.c(); }

  gdi::DibView StripView() {
    gdi::DibView v;
    EXPECT_TRUE(gdi::GetDibView(c().Strip().Bitmap, &v));
    return v;
  }
  // Colour index at (x, y) of the strip, y from the top.
  uint8_t StripIndex(int x, int y) {
    const gdi::DibView v = StripView();
    const int row = v.topDown ? y : v.height - 1 - y;
    return v.bits[static_cast<size_t>(row) * v.stride + static_cast<size_t>(x)];
  }
  // The w x h block of the strip at (x, top), rows from the top.
  std::vector<uint8_t> StripBlock(int x, int w, int h, int top = 0) {
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
      for (int i = 0; i < w; ++i) out.push_back(StripIndex(x + i, top + y));
    return out;
  }
  // Frame k's pixels where the frame table says it stands in the strip.
  std::vector<uint8_t> FrameBlock(int32_t k) {
    const GifFrame& f = c().FrameTable()(k);
    return StripBlock(f.Offset, f.Width, f.Height, f.StripY);
  }

  gdi::LiveCounts Delta() {
    const gdi::LiveCounts now = gdi::GetLiveCounts();
    return {now.dcs - baseline.dcs, now.bitmaps - baseline.bitmaps, now.brushes - baseline.brushes,
            now.pens - baseline.pens, now.regions - baseline.regions};
  }

  testsupport::ControlRig rig{64, 64};
  gdi::LiveCounts baseline;
};

}  // namespace decode_test
}  // namespace anigif
