// The whole control path over arbitrary bytes, as a host drives it at run time:
// load from a byte array with every frame built at once, paint every built
// frame unscaled as the step command reaches it, then again stretched into a
// client of another size, then mirrored; play a little on the virtual clock,
// export the current frame, read, change, cache and restore the colour tables,
// and destroy the control and its host. Afterwards no drawing object, picture
// or file handle may be left alive.
//
// Run-time errors that escape the control's operations are faults here, except
// the one the palette reader raises by design: frame 0's table read on a GIF
// without a global table (slot 0 holds no colours) is error 9.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "anigif/surface/ucAniGIF.h"
#include "platform/file/file_api.h"
#include "platform/gdi/gdi.h"
#include "platform/headless/headless_host.h"
#include "platform/picture/picture.h"
#include "platform/user/virtual_clock_loop.h"

namespace {

// Bounds the work of one input: a few bytes can announce thousands of frames,
// or frames of millions of pixels that every stretched paint averages whole
// (seconds each under the sanitizers). Larger images are painted unscaled only.
constexpr int32_t kMaxSteps = 512;
constexpr int64_t kPixelBudgetPerPass = int64_t{1} << 20;
constexpr int64_t kMaxStretchedArea = int64_t{1} << 18;

int64_t ImageArea(const anigif::ucAniGIF& control) {
  const anigif::ImageInfoRec& info = control.ImageInfo();
  return std::max<int64_t>(1, int64_t{info.Width} * std::abs(info.Height));
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "control path: %s\n", what);
  std::abort();
}

void StepThroughFrames(anigif::ucAniGIF& control, headless::HeadlessHost& host) {
  const int32_t frames = control.FrameCount();
  const int64_t affordable = std::max<int64_t>(1, kPixelBudgetPerPass / ImageArea(control));
  const int32_t steps = static_cast<int32_t>(std::min<int64_t>({frames, kMaxSteps, affordable}));
  host.Paint();
  for (int32_t k = 0; k < steps; ++k) {
    control.Action(3);  // step: next frame, paused, repainted through the host
    if (control.CurrentFrame() < 1 || control.CurrentFrame() > frames) Fail("frame out of range");
  }
}

// GetPalette on slot 0 raises error 9 when the stream filled no global table.
bool ReadPalette(anigif::ucAniGIF& control, int32_t index, vb::LongArray& entries) {
  const anigif::ColorTableSet& t = control.ColorTableData();
  const bool noGlobal = !t.HasSlot(0) || t.Entry(256, 0) == 0;
  try {
    return control.GetPalette(index, entries);
  } catch (const vb::RuntimeError& e) {
    if (index == 0 && noGlobal && e.Number == vb::kErrSubscript) return false;
    throw;
  }
}

void ExercisePalettes(anigif::ucAniGIF& control, headless::HeadlessHost& host) {
  const int32_t frames = control.FrameCount();
  if (!control.CacheColorTables()) Fail("cache refused after a load");
  for (int32_t i = 0; i <= frames && i <= 4; ++i) {
    vb::LongArray entries;
    if (!ReadPalette(control, i, entries)) continue;
    for (int32_t e = entries.LBound(); e <= entries.UBound(); ++e) {
      entries(e) = ~entries(e) & 0x00FFFFFF;
    }
    if (!control.SetPalette(i, entries)) Fail("a table that was read could not be set");
    vb::LongArray back;
    if (!ReadPalette(control, i, back) || back.storage() != entries.storage()) {
      Fail("a table read back differs from the one set");
    }
  }
  host.Paint();
  if (!control.RestoreColorTables(false)) Fail("restore refused with a filled cache");
  host.Paint();
  if (!control.RestoreColorTables(true)) Fail("second restore refused");
  if (control.RestoreColorTables(false)) Fail("restore succeeded after the cache was released");
}

void RunControlPath(const uint8_t* data, size_t size) {
  user::VirtualClockLoop loop;
  headless::HeadlessHost host(loop, 64, 48);
  anigif::ucAniGIF control(host, nullptr);
  control.DelayAnimation(0);
  control.Stretch(0);  // unscaled: the client shows the image's top-left part

  vb::ByteArray bytes = vb::ByteArray::FromBytes(0, data, size);
  if (!control.LoadAnimatedGIF_Array(bytes)) {
    if (control.FrameCount() != 0 || control.CurrentFrame() != 0) Fail("failed load left frames");
    host.Paint();
    return;
  }
  const int32_t frames = control.FrameCount();
  if (frames < 1 || control.BuiltFrames() != frames)
    Fail("a load with DelayAnimation 0 left frames unbuilt");

  StepThroughFrames(control, host);

  // Stretched into a client of another shape, then mirrored both ways.
  const bool stretch = ImageArea(control) <= kMaxStretchedArea;
  if (stretch) {
    control.Stretch(2);
    host.ResizeClient(37, 91);
    StepThroughFrames(control, host);
  }
  control.Mirrored(3);
  host.ResizeClient(120, 17);
  StepThroughFrames(control, host);

  // A little play on the virtual clock (frame delays are at least MinFrameDelay).
  control.Action(1);
  loop.Advance(400);
  host.Paint();

  {
    picture::PicturePtr exported = control.AnimatedGIF();
    if (exported) {
      exported->Render(host.hDC(), 0, 0, host.width(), host.height(), 0, exported->Height(),
                       exported->Width(), -exported->Height());
    }
  }

  ExercisePalettes(control, host);
  control.Action(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunControlPath(data, size);
  const gdi::LiveCounts live = gdi::GetLiveCounts();
  if (live.total() != 0) {
    std::fprintf(stderr, "live gdi objects: dcs %d bitmaps %d brushes %d pens %d regions %d\n",
                 live.dcs, live.bitmaps, live.brushes, live.pens, live.regions);
    std::abort();
  }
  if (picture::LivePictureCount() != 0) Fail("pictures left alive");
  if (file::GetCallCounts().openHandles != 0) Fail("file handles left open");
  return 0;
}
