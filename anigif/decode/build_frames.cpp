// Frame materialization: every frame is re-packaged as a stand-alone GIF over
// the index palette (in the lean form of frame_pieces.h, its data read where
// it lies in the stream) and decoded by the picture loader straight into its
// place in the one 8-bit strip, so the strip holds colour indexes that the
// painter colours with the frame's own table.
#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>

#include "anigif/decode/frame_gif.h"
#include "anigif/decode/frame_into_strip.h"
#include "anigif/decode/frame_pieces.h"
#include "anigif/decode/surface_plan.h"
#include "anigif/render/stretch_rules.h"
#include "anigif/surface/ucAniGIF.h"
#include "platform/base/page_release.h"

namespace anigif {

namespace {

constexpr int32_t kModeFrameTimer = 1;
constexpr int32_t kModeDeferredBuild = 2;
constexpr int32_t kFirstFrameMirrored = 0x20;
// DelayAnimation values with this bit leave the start of the animation to the host.
constexpr int32_t kDelayHoldsAnimation = 2;
// A run-mode stream of at least this size gives back what the built frames
// have used, in steps of at least kReleaseStreamStep.
constexpr size_t kReleaseStreamFrom = size_t{1} << 20;
constexpr size_t kReleaseStreamStep = size_t{256} << 10;

// The strip's colour table: entry i is blue i, so the picture loader's colour
// (0, 0, i) lands as index i.
void FillIndexColorTable(gdi::RGBQUAD (&table)[256]) {
  for (int i = 0; i < 256; ++i) table[i] = gdi::RGBQUAD{static_cast<gdi::BYTE>(i), 0, 0, 0};
}

}  // namespace

bool ucAniGIF::CreateFrameStrip(int32_t Width, int32_t Height) {
  gdi::BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = Width;
  info.bmiHeader.biHeight = Height;  // positive: rows run bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 8;
  info.bmiHeader.biCompression = gdi::BI_RGB;
  info.bmiHeader.biClrUsed = 256;
  FillIndexColorTable(info.bmiColors);

  gdi::HDC screen = gdi::GetDC(nullptr);
  FrameStrip.DC = gdi::CreateCompatibleDC(screen);
  if (FrameStrip.DC != nullptr) {
    void* bits = nullptr;
    FrameStrip.Bitmap =
        gdi::CreateDIBSection(FrameStrip.DC, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    FrameStrip.Bits = static_cast<uint8_t*>(bits);
    if (FrameStrip.Bitmap == nullptr) {
      gdi::DeleteDC(FrameStrip.DC);
      FrameStrip.DC = nullptr;
    }
  }
  gdi::ReleaseDC(nullptr, screen);
  if (FrameStrip.DC == nullptr || FrameStrip.Bitmap == nullptr) return false;
  FrameStrip.OldBitmap = gdi::SelectObject(FrameStrip.DC, FrameStrip.Bitmap);
  return true;
}

bool ucAniGIF::CreateCanvas(bool& NeedMask) {
  gdi::BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  // A logical size of 0 (only empty frames) still gets a canvas to compose on.
  info.bmiHeader.biWidth = std::max(ImageInfo_.Width, 1);
  info.bmiHeader.biHeight = std::max(ImageInfo_.Height, 1);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = gdi::BI_RGB;

  gdi::HDC screen = gdi::GetDC(nullptr);
  bool ok = false;
  do {
    Canvas.DC = gdi::CreateCompatibleDC(screen);
    if (Canvas.DC == nullptr) break;
    void* bits = nullptr;
    Canvas.Bitmap = gdi::CreateDIBSection(Canvas.DC, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (Canvas.Bitmap == nullptr) break;
    Canvas.Bits = static_cast<uint8_t*>(bits);
    Canvas.OldBitmap = gdi::SelectObject(Canvas.DC, Canvas.Bitmap);
    if (NeedMask) {
      info.bmiHeader.biBitCount = 1;
      info.bmiHeader.biClrUsed = 2;
      info.bmiHeader.biClrImportant = 2;
      info.bmiColors[0] = gdi::RGBQUAD{0, 0, 0, 0};
      info.bmiColors[1] = gdi::RGBQUAD{255, 255, 255, 0};
      void* maskBits = nullptr;
      Canvas.MaskBitmap =
          gdi::CreateDIBSection(Canvas.DC, &info, gdi::DIB_RGB_COLORS, &maskBits, nullptr, 0);
      if (Canvas.MaskBitmap == nullptr) break;
      Canvas.MaskBits = static_cast<uint8_t*>(maskBits);
    }
    ok = true;
  } while (false);
  // What was made before a failure stays in Canvas; ClearGif deletes it.
  gdi::ReleaseDC(nullptr, screen);
  return ok;
}

void ucAniGIF::BuildFrame(int32_t i) {
  GifFrame& frame = Frames(i);
  const FrameSpan span = FrameSpans(i);
  const bool drawable = frame.Width > 0 && frame.Height > 0;
  // An empty frame has nothing to decode: it never reaches the loader. The
  // loader reads the frame's data where it lies in the stream.
  FramePieces pieces;
  if (drawable) pieces = WriteFramePieces(GifBuffer, frame, span, FrameGif);

  // From here on Offset and StripY are the frame's place in the strip.
  const StripPoint place = static_cast<size_t>(i) <= stripPlaces_.size()
                               ? stripPlaces_[static_cast<size_t>(i) - 1]
                               : StripPoint{};
  frame.Offset = place.X;
  frame.StripY = place.Y;

  if (drawable) {
    // A damaged image shows the rows that decoded, as if it ended there; one
    // of which nothing decodes is not drawn at all, so what lies beneath shows.
    gdi::DibView strip;
    const int32_t rows =
        gdi::GetDibView(FrameStrip.Bitmap, &strip)
            ? DecodeFrameIntoStrip(pieces.pieces, pieces.colourCount, pieces.data, strip, frame)
            : 0;
    frame.Height = std::min(frame.Height, rows);
  }
  builtFrames_ = i;
}

void ucAniGIF::CompleteBuild() {
  FrameGif.Erase();
  PowersOfTwo.clear();
  PowersOfTwo.shrink_to_fit();
  FrameSpans.Erase();
  stripPlaces_.clear();
  stripPlaces_.shrink_to_fit();

  const bool runMode = UserMode();
  MirrorFrames(0, !runMode, false);
  if (!runMode) return;  // the stored properties write the stream back
  GifBuffer.Erase();
  if ((delayAnimation_ & kDelayHoldsAnimation) == 0) {
    loopsRemaining_ = ImageInfo_.Loops;
    SetAnimationTimer(kModeFrameTimer);
  } else {
    RaiseFrameChanged(1, false);
  }
}

bool ucAniGIF::BuildFrames(bool& Initial) {
  bool streamPartlyReleased = false;
  try {
    const int32_t n = Frames.Count();
    if (n == 0) return false;

    if (!Initial) {
      // Between frame 1 and now the painter may have loaded real colours.
      if (n != 1) {
        gdi::RGBQUAD table[256];
        FillIndexColorTable(table);
        gdi::SetDIBColorTable(FrameStrip.DC, 0, 256, table);
      }
      ColorTables.Slot = -1;
      // At run time the stream goes once every frame is built: the part of it
      // that the frames built so far have used is given back as the build
      // goes, so the stream and the strip are not both whole in memory at
      // once. Design mode keeps it whole (the stored properties write it back).
      // Small streams are not worth the calls; large ones go in steps.
      const bool releaseUsedStream = UserMode() && GifBuffer.HasStorage() &&
                                     GifBuffer.LBound() == 1 &&
                                     GifBuffer.size() >= kReleaseStreamFrom;
      size_t released = 0;
      for (int32_t i = 2; i <= n; ++i) {
        BuildFrame(i);
        if (!releaseUsedStream || i == n) continue;
        const GifFrame& next = Frames(i + 1);
        const int64_t firstNeeded = std::min<int64_t>(next.Offset, FrameSpans(i + 1).Start);
        const size_t used = std::min<size_t>(
            static_cast<size_t>(std::max<int64_t>(firstNeeded - 1, 0)), GifBuffer.size());
        if (used >= released + kReleaseStreamStep) {
          streamPartlyReleased = true;
          vb::ReleaseWholePages(GifBuffer.data(), used);
          released = used;
        }
      }
      CompleteBuild();
      return true;
    }

    const bool runMode = UserMode();
    const SurfacePlan plan =
        PlanSurfaces(Frames, FrameSpans, !runMode, ImageInfo_.Width, ImageInfo_.Height);
    if (!plan.Fits) return false;
    if (plan.Canvas) {
      bool NeedMask = plan.NeedMask;
      if (!CreateCanvas(NeedMask)) return false;
    }
    if (!CreateFrameStrip(plan.StripWidth, plan.StripHeight)) return false;
    stripPlaces_ = plan.Places;
    if (plan.NeedMaskColorTable) MaskColorTable.assign(256, 0);

    // A frame too long to re-package whole is refused, though FrameGif now
    // holds only what goes before each frame's data.
    if (int64_t{plan.MaxLength} + kFrameGifExtraBytes > std::numeric_limits<int32_t>::max()) {
      vb::RaiseOverflow();
    }
    FrameGif = vb::ByteArray::OneDim(1, kFramePiecesHeadBytes);
    WriteFramePiecesHeader(GifBuffer, FrameGif);

    ColorTables.Slot = -1;
    BuildFrame(1);

    currentFrame_ = 1;
    int32_t width = Nearest(host_.ScaleWidth());
    int32_t height = Nearest(host_.ScaleHeight());
    ComputeStretch(width, height, ImageInfo_.ScaleX, ImageInfo_.ScaleY);

    if (runMode && delayAnimation_ == 0) {
      bool rest = false;
      BuildFrames(rest);  // frames 2..n and the completion; its result is not looked at
      return true;
    }
    if (runMode && n > 1) {
      MirrorFrames(0, true, false);
      mirrored_ |= kFirstFrameMirrored;
      // Frames 2..n follow from the deferred-build timer. A control that
      // cannot arm it builds them now rather than never.
      if (!SetAnimationTimer(kModeDeferredBuild)) {
        bool rest = false;
        BuildFrames(rest);
      }
      return true;
    }
    Initial = false;
    CompleteBuild();
    return true;
  } catch (const vb::RuntimeError&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // A build cut short keeps the frames built so far; a stream already partly
  // given back is no stream any more, so it goes rather than stays damaged.
  if (streamPartlyReleased) GifBuffer.Erase();
  return false;
}

}  // namespace anigif
