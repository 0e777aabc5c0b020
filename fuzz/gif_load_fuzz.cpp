// Feeds arbitrary bytes to the load pipeline of a control at run time on the
// headless host (DelayAnimation 0: every frame is built during the load), then
// paints it and plays a little on the virtual clock; half of the inputs build
// their frames on helper threads. Whatever the bytes, the load must neither
// crash nor read outside its buffers, and once the control is gone every gdi
// object and picture it made must be gone too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "anigif/decode/decode_threads.h"
#include "anigif/surface/ucAniGIF.h"
#include "platform/gdi/gdi.h"
#include "platform/headless/headless_host.h"
#include "platform/picture/picture.h"
#include "platform/user/virtual_clock_loop.h"

namespace {

// Inputs beyond this only repeat what smaller ones reach, more slowly.
constexpr size_t kMaxInput = size_t{1} << 20;
constexpr int64_t kMaxPaintedArea = int64_t{1} << 18;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "gif_load_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  // Inputs of even size build their frames on helper threads however few
  // pixels they have, so that the threaded build is searched as well.
  anigif::SetParallelDecodeFromPixels(size % 2 == 0 ? 0 : std::numeric_limits<int64_t>::max());
  const gdi::LiveCounts before = gdi::GetLiveCounts();
  {
    user::VirtualClockLoop loop;
    headless::HeadlessHost host(loop, 48, 32);
    host.SetUserMode(true);
    anigif::ucAniGIF control(host, nullptr);
    control.DelayAnimation(0);
    // Drawn unscaled into the small surface: a stretch would cost time in
    // proportion to the (possibly huge) frame and find nothing of the load's.
    control.Stretch(0);

    vb::ByteArray bytes = vb::ByteArray::FromBytes(0, data, size);
    const bool loaded = control.LoadAnimatedGIF_Array(bytes);
    Check(loaded == (control.FrameCount() > 0), "load result and frame count disagree");
    // Composing a frame costs time in proportion to the logical screen; past
    // this size the paints only slow the search without reaching new code.
    const int64_t area = int64_t{control.ImageInfo().Width} * control.ImageInfo().Height;
    if (loaded) {
      Check(control.BuiltFrames() == control.FrameCount(), "frames left unbuilt");
      Check(control.CurrentFrame() == 1, "frame 1 is not current");
    }
    if (loaded && area <= kMaxPaintedArea) {
      host.Paint();
      // A few frame steps with their delays, composed and painted.
      for (int i = 0; i < 4 && loop.RunNextTimer(); ++i) host.Paint();
    }
    control.ClearGif();
    host.Paint();
  }
  const gdi::LiveCounts after = gdi::GetLiveCounts();
  Check(after.dcs == before.dcs && after.bitmaps == before.bitmaps &&
            after.brushes == before.brushes && after.pens == before.pens,
        "gdi objects outlive the control");
  Check(picture::LivePictureCount() == 0, "pictures outlive the control");
  return 0;
}
