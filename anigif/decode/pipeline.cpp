// The load pipeline: clear what was loaded, parse the stream in GifBuffer into
// the frame table, build the frames. Every load source ends here.
#include <cstring>
#include <memory>
#include <utility>

#include "anigif/decode/buildable_frames.h"
#include "anigif/render/mirror_style.h"
#include "anigif/surface/ucAniGIF.h"

namespace anigif {

namespace {

// One step of the clean-up: whatever it raises is dropped, and the next step runs.
template <typename F>
void CleanupStep(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

// Puts back the bitmap a memory DC held before ours and deletes the one that
// comes back, which is ours; should something else have been selected at that
// moment, ours is deleted as well, so neither is left behind.
void ReleaseSelectedBitmap(gdi::HDC dc, gdi::HBITMAP& bitmap, gdi::HGDIOBJ& oldBitmap) {
  const gdi::HGDIOBJ returned = gdi::SelectObject(dc, oldBitmap);
  if (returned != nullptr) gdi::DeleteObject(returned);
  if (returned != gdi::ToGdiObject(bitmap)) {
    gdi::DeleteObject(gdi::ToGdiObject(bitmap));
  }
  bitmap = nullptr;
  oldBitmap = nullptr;
}

}  // namespace

void ucAniGIF::ClearGif() {
  CleanupStep([&] { SetAnimationTimer(animate::TimerMode::Stop); });
  CleanupStep([&] { Frames.Erase(); });
  CleanupStep([&] {
    animationState_ = animate::AnimationState::Stopped;
    currentFrame_ = 0;
    builtFrames_ = 0;
    // The first-frame marker belongs to the build of the frames now released.
    mirrored_ = render::WithoutFirstFrameMarker(mirrored_);
    ++loadGeneration_;
  });

  CleanupStep([&] {
    if (FrameStrip.Bitmap != nullptr) {
      ReleaseSelectedBitmap(FrameStrip.DC, FrameStrip.Bitmap, FrameStrip.OldBitmap);
      FrameStrip.Bits = nullptr;
    }
  });
  CleanupStep([&] {
    if (FrameStrip.DC != nullptr) {
      gdi::DeleteDC(FrameStrip.DC);
      FrameStrip.DC = nullptr;
    }
  });

  CleanupStep([&] {
    if (Canvas.Bitmap != nullptr) {
      const gdi::HGDIOBJ returned = gdi::SelectObject(Canvas.DC, Canvas.OldBitmap);
      const auto mask = gdi::ToGdiObject(Canvas.MaskBitmap);
      // The mask is selected into the canvas DC only for a moment; if it was
      // the one selected, it is deleted with the mask below, not here.
      if (returned != nullptr && returned != mask) gdi::DeleteObject(returned);
      if (returned != gdi::ToGdiObject(Canvas.Bitmap)) {
        gdi::DeleteObject(gdi::ToGdiObject(Canvas.Bitmap));
      }
      Canvas.Bitmap = nullptr;
      Canvas.OldBitmap = nullptr;
      Canvas.Bits = nullptr;
    }
  });
  CleanupStep([&] {
    if (Canvas.MaskBitmap != nullptr) {
      gdi::DeleteObject(gdi::ToGdiObject(Canvas.MaskBitmap));
      Canvas.MaskBitmap = nullptr;
      Canvas.MaskBits = nullptr;
    }
  });
  CleanupStep([&] {
    if (Canvas.DC != nullptr) {
      gdi::DeleteDC(Canvas.DC);
      Canvas.DC = nullptr;
    }
  });

  CleanupStep([&] { ColorTables.Release(); });
  CleanupStep([&] { CachedColorTables.Release(); });
  CleanupStep([&] {
    MaskColorTable.clear();
    MaskColorTable.shrink_to_fit();
  });
  CleanupStep([&] { FrameSpans.Erase(); });
  CleanupStep([&] {
    stripPlaces_.clear();
    stripPlaces_.shrink_to_fit();
  });
  CleanupStep([&] {
    ColorTables.Slot = 0;
    CachedColorTables.Slot = 0;
  });
  CleanupStep([&] { FreeCallbackThunk(); });
}

int32_t ucAniGIF::ParseGifStreamIntoMembers() {
  // A frame that the surfaces cannot take ends the animation before it, as
  // if the stream ended there; one whose first frame does not fit is refused,
  // with what the whole parse stored.
  ParsedGif parsed;
  const int32_t n = ParseBuildableGif(GifBuffer, parsed);
  Frames = std::move(parsed.Frames);
  FrameSpans = std::move(parsed.FrameSpans);
  ColorTables = std::move(parsed.ColorTables);
  ImageInfo_.Width = parsed.Width;
  ImageInfo_.Height = parsed.Height;
  ImageInfo_.Loops = parsed.Loops;
  return n;
}

int32_t ucAniGIF::LoadGifBuffer() {
  ClearGif();
  ImageInfo_ = ImageInfoRec{};

  int32_t result = 0;
  if (GifBuffer.HasStorage()) {
    const int32_t n = ParseGifStreamIntoMembers();
    // A handler raised from here on may destroy the control or load another
    // GIF into it; what follows must not touch a control that is gone, nor
    // undo a load that is not this one.
    const std::weak_ptr<int> alive = lifeToken_;
    const uint64_t generation = loadGeneration_;
    result = n;
    try {
      if (n != 0) {
        // Every load counts its passes from its own stream's loop count, also
        // one that leaves the start to the host or builds its frames later.
        loopsRemaining_ = ImageInfo_.Loops;
        bool Initial = true;
        const bool built = BuildFrames(Initial);
        if (alive.expired()) return built ? n : 0;
        if (generation != loadGeneration_) return built ? n : 0;
        if (!built) {
          result = 0;
        } else if (UserMode() && n == 1) {
          host_.Refresh();
          if (alive.expired()) return n;
          if (generation == loadGeneration_) RaiseFrameChanged(1, false);
        }
      }
    } catch (const vb::RuntimeError&) {
      // Not reported: the load stands with the frames it has.
      if (alive.expired()) return result;
    }
    if (result != 0) return result;
  }

  // Failure steps. ImageInfo keeps what the parser stored before it gave up.
  // A re-packaging buffer that a failed build had made goes too: nothing of a
  // failed load is kept.
  GifBuffer.Erase();
  ClearGif();
  FrameGif.Erase();
  return 0;
}

void ucAniGIF::CopyGifBytes(const vb::ByteArray& Source, int32_t StartIndex) {
  if (!Source.HasStorage() || Source.Dimensions() != 1 || StartIndex < Source.LBound() ||
      StartIndex > Source.UBound()) {
    vb::RaiseSubscript();
  }
  if (!GifBuffer.HasStorage() || GifBuffer.Dimensions() != 1 || GifBuffer.LBound() > 1 ||
      GifBuffer.UBound() < 1) {
    vb::RaiseSubscript();
  }
  const int64_t count = GifBuffer.UBound();
  const int64_t available = int64_t{Source.UBound()} - StartIndex + 1;
  // The caller promises Source holds that many bytes; a block move past its end
  // would read memory that is not Source's, so a short Source is the same error.
  if (count > available) vb::RaiseSubscript();
  std::memcpy(&GifBuffer(1), &Source(StartIndex), static_cast<size_t>(count));
}

}  // namespace anigif
