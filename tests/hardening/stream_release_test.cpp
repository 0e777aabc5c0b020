// A large stream loaded at run time is given back as its frames are built, so
// the stream and the frame strip are never both whole in memory.
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "platform/base/safe_array.h"
#include "platform/gdi/gdi.h"
#include "tests/hardening/peak_memory.h"
#include "tests/support/control_rig.h"
#include "tests/support/gif_builder.h"

namespace hardening {
namespace {

TEST(StreamRelease, PeakMemoryOfALargeLoadStaysWellBelowStreamPlusStrip) {
#ifdef VELMORA_ASAN_ALLOCATOR
  GTEST_SKIP() << "the address sanitizer's allocator keeps freed blocks resident and adds its "
                  "own memory: resident sizes are not the control's";
#endif
  const std::vector<uint8_t> gif = testsupport::LargeAnimationGif();
  // The caller's array exists before the measurement, as a host's would.
  vb::ByteArray bytes = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
  int64_t stripKb = 0;
  {
    testsupport::ControlRig probe(480, 360);
    ASSERT_TRUE(probe.Load(gif, 0));
    gdi::DibView v;
    ASSERT_TRUE(gdi::GetDibView(probe.control->Strip().Bitmap, &v));
    stripKb = static_cast<int64_t>(v.stride * static_cast<size_t>(v.height) / 1024);
  }
  const int64_t streamKb = static_cast<int64_t>(gif.size() / 1024);
  ASSERT_GT(streamKb, 1024);  // large enough to be given back

  // Free heap memory left resident by the setup would take the stream's
  // allocation in the child without a rise: give it back first.
  malloc_trim(0);
  const ChildOutcome out = RunMeasuredInChild([&bytes] {
    testsupport::ControlRig c(480, 360);
    c.control->DelayAnimation(0);
    const bool loaded = c.control->LoadAnimatedGIF_Array(bytes);
    return loaded && c.control->BuiltFrames() == testsupport::LargeLayout::kFrames ? 0 : 1;
  });
  ASSERT_TRUE(out.exited) << out.error;
  ASSERT_EQ(out.exitCode, 0);
  // Holding both whole needs stream + strip; giving the stream back as the
  // strip fills keeps the peak near the stream alone. Besides them the load
  // holds the canvas, the host's surface and allocator slack: 2 MiB.
  constexpr int64_t kOthersKb = 2048;
  EXPECT_LT(out.peakRiseKb, streamKb + stripKb / 2 + kOthersKb)
      << "stream " << streamKb << " kB, strip " << stripKb << " kB";
  EXPECT_GT(out.peakRiseKb, stripKb) << "the measurement must see the strip itself";
  RecordProperty("peak_rise_kb", std::to_string(out.peakRiseKb));
}

}  // namespace
}  // namespace hardening
