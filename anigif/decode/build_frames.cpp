// Frame materialization: every frame is re-packaged as a stand-alone GIF over
// the index palette (in the lean form of frame_pieces.h, its data read where
// it lies in the stream) and decoded by the picture loader straight into its
// place in the one 8-bit strip, so the strip holds colour indexes that the
// painter colours with the frame's own table.
#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <numeric>
#include <stdexcept>

#include "anigif/decode/decode_threads.h"
#include "anigif/decode/frame_gif.h"
#include "anigif/decode/frame_into_strip.h"
#include "anigif/decode/frame_pieces.h"
#include "anigif/decode/surface_plan.h"
#include "anigif/render/mirror_style.h"
#include "anigif/render/stretch_rules.h"
#include "anigif/surface/ucAniGIF.h"
#include "platform/base/page_release.h"
#include "platform/base/parallel_jobs.h"

namespace anigif {

namespace {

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

// The canvas's 1-bit mask, of the canvas's size: white is open, black painted.
bool CreateCanvasMask(CanvasRec& canvas, int32_t width, int32_t height) {
  gdi::BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 1;
  info.bmiHeader.biCompression = gdi::BI_RGB;
  info.bmiHeader.biClrUsed = 2;
  info.bmiHeader.biClrImportant = 2;
  info.bmiColors[0] = gdi::RGBQUAD{0, 0, 0, 0};
  info.bmiColors[1] = gdi::RGBQUAD{255, 255, 255, 0};
  void* maskBits = nullptr;
  canvas.MaskBitmap =
      gdi::CreateDIBSection(canvas.DC, &info, gdi::DIB_RGB_COLORS, &maskBits, nullptr, 0);
  canvas.MaskBits = static_cast<uint8_t*>(maskBits);
  return canvas.MaskBitmap != nullptr;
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
    if (NeedMask && !CreateCanvasMask(Canvas, info.bmiHeader.biWidth, info.bmiHeader.biHeight)) {
      break;
    }
    ok = true;
  } while (false);
  // What was made before a failure stays in Canvas; ClearGif deletes it.
  gdi::ReleaseDC(nullptr, screen);
  return ok;
}

// A frame ready to decode, with a copy of its head: the next frame's pieces
// are written over FrameGif before this one is decoded.
struct ucAniGIF::PreparedFrame {
  int32_t index = 0;
  GifFrame frame;      // standing at its place in the strip
  StripPoint before;   // Offset and StripY as they were
  FramePieces pieces;  // pieces[0] is read from head
  std::array<uint8_t, kFramePiecesHeadBytes> head{};
  int64_t pixels = 0;  // 0: an empty frame, which is not decoded
  int32_t rows = 0;
  std::exception_ptr failure;
};

namespace {

// A batch ends at this many pixels or frames, and, where the stream goes back
// as the build goes, at this many bytes of it: the stream of one batch stays
// in memory until its last frame is built.
constexpr int64_t kBatchPixels = int64_t{1} << 22;
constexpr size_t kBatchFrames = 1024;
constexpr int64_t kBatchStreamBytes = int64_t{512} << 10;
std::atomic<int64_t> parallelFromPixels{int64_t{1} << 16};

}  // namespace

int64_t SetParallelDecodeFromPixels(int64_t pixels) {
  return parallelFromPixels.exchange(pixels);
}

int64_t ParallelDecodeFromPixels() {
  return parallelFromPixels.load();
}

ucAniGIF::PreparedFrame ucAniGIF::PrepareFrame(int32_t i) {
  GifFrame& frame = Frames(i);
  const FrameSpan span = FrameSpans(i);
  PreparedFrame p;
  p.index = i;
  p.before = StripPoint{frame.Offset, frame.StripY};
  const bool drawable = frame.Width > 0 && frame.Height > 0;
  // An empty frame has nothing to decode: it never reaches the loader. The
  // loader reads the frame's data where it lies in the stream.
  if (drawable) {
    p.pieces = WriteFramePieces(GifBuffer, frame, span, FrameGif);
    const picture::BytePiece& head = p.pieces.pieces[0];
    if (head.count > p.head.size()) vb::RaiseSubscript();
    if (head.count != 0) std::copy(head.bytes, head.bytes + head.count, p.head.begin());
    p.pixels = int64_t{frame.Width} * frame.Height;
  }

  // From here on Offset and StripY are the frame's place in the strip.
  const StripPoint place = static_cast<size_t>(i) <= stripPlaces_.size()
                               ? stripPlaces_[static_cast<size_t>(i) - 1]
                               : StripPoint{};
  frame.Offset = place.X;
  frame.StripY = place.Y;
  p.frame = frame;
  return p;
}

void ucAniGIF::DecodePreparedFrames(std::vector<PreparedFrame>& batch, int64_t pixels) {
  gdi::DibView view;
  const gdi::DibView* strip = gdi::GetDibView(FrameStrip.Bitmap, &view) ? &view : nullptr;
  // The largest frames go first, so that no thread is left with a large one
  // at the end while the others wait.
  std::vector<size_t> order(batch.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return batch[a].pixels > batch[b].pixels; });
  // Safe on several threads at once: each frame writes only its own area of
  // the strip, and what goes wrong stays in the frame's record.
  auto decode = [strip](PreparedFrame& p) {
    if (p.pixels == 0) return;
    try {
      // A damaged image shows the rows that decoded, as if it ended there; one
      // of which nothing decodes is not drawn at all, so what lies beneath shows.
      std::array<picture::BytePiece, 3> pieces = p.pieces.pieces;
      if (pieces[0].count != 0) pieces[0].bytes = p.head.data();
      p.rows = strip != nullptr ? DecodeFrameIntoStrip(pieces, p.pieces.colourCount, p.pieces.data,
                                                       *strip, p.frame)
                                : 0;
    } catch (...) {
      p.failure = std::current_exception();
    }
  };
  const unsigned threads = pixels >= ParallelDecodeFromPixels() ? vb::DecodingThreads() : 1;
  vb::RunJobs(order.size(), threads, [&](size_t k) { decode(batch[order[k]]); });
}

void ucAniGIF::FinishFrame(const PreparedFrame& p) {
  if (p.failure) std::rethrow_exception(p.failure);
  GifFrame& frame = Frames(p.index);
  if (p.pixels != 0) frame.Height = std::min(frame.Height, p.rows);
  builtFrames_ = p.index;
}

void ucAniGIF::BuildFrame(int32_t i) {
  std::vector<PreparedFrame> one;
  one.push_back(PrepareFrame(i));
  DecodePreparedFrames(one, 0);
  FinishFrame(one.front());
}

// Frames first..n, in batches; afterFrameOne, if set, runs once frame 1 is
// built. A frame that cannot be prepared or decoded (or afterFrameOne
// failing) ends the build there, as building one frame at a time would: the
// frames before it are built, and those after it keep their places in the
// stream.
void ucAniGIF::BuildFramesFrom(int32_t first, bool& streamPartlyReleased,
                               const std::function<void()>& afterFrameOne) {
  const int32_t n = Frames.Count();
  // At run time the stream goes once every frame is built: the part of it
  // that the frames built so far have used is given back as the build goes,
  // so the stream and the strip are not both whole in memory at once. Design
  // mode keeps it whole (the stored properties write it back). Small streams
  // are not worth the calls; large ones go in steps.
  const bool releaseUsedStream = UserMode() && GifBuffer.HasStorage() && GifBuffer.LBound() == 1 &&
                                 GifBuffer.size() >= kReleaseStreamFrom;
  size_t released = 0;
  std::vector<PreparedFrame> batch;
  for (int32_t i = first; i <= n;) {
    batch.clear();
    int64_t pixels = 0;
    int64_t streamBytes = 0;
    std::exception_ptr unprepared;
    while (i <= n && pixels < kBatchPixels && batch.size() < kBatchFrames &&
           (!releaseUsedStream || streamBytes < kBatchStreamBytes)) {
      try {
        batch.push_back(PrepareFrame(i));
      } catch (...) {
        unprepared = std::current_exception();
        break;
      }
      pixels += batch.back().pixels;
      streamBytes += FrameSpans(i).Length;
      ++i;
    }
    DecodePreparedFrames(batch, pixels);
    for (size_t k = 0; k < batch.size(); ++k) {
      try {
        FinishFrame(batch[k]);
        if (batch[k].index == 1 && afterFrameOne) afterFrameOne();
      } catch (...) {
        for (size_t later = k + 1; later < batch.size(); ++later) {
          GifFrame& f = Frames(batch[later].index);
          f.Offset = batch[later].before.X;
          f.StripY = batch[later].before.Y;
        }
        throw;
      }
    }
    if (unprepared) std::rethrow_exception(unprepared);
    if (!releaseUsedStream || i > n) continue;
    const GifFrame& next = Frames(i);
    const int64_t firstNeeded = std::min<int64_t>(next.Offset, FrameSpans(i).Start);
    const size_t used = std::min<size_t>(static_cast<size_t>(std::max<int64_t>(firstNeeded - 1, 0)),
                                         GifBuffer.size());
    if (used >= released + kReleaseStreamStep) {
      streamPartlyReleased = true;
      vb::ReleaseWholePages(GifBuffer.data(), used);
      released = used;
    }
  }
}

void ucAniGIF::CompleteBuild() {
  FrameGif.Erase();
  FrameSpans.Erase();
  stripPlaces_.clear();
  stripPlaces_.shrink_to_fit();

  const bool runMode = UserMode();
  MirrorFrames(0, !runMode, false);
  if (!runMode) return;  // the stored properties write the stream back
  GifBuffer.Erase();
  if ((delayAnimation_ & kDelayHoldsAnimation) == 0) {
    loopsRemaining_ = ImageInfo_.Loops;
    SetAnimationTimer(animate::TimerMode::FrameTimer);
  } else {
    RaiseFrameChanged(1, false);
  }
}

bool ucAniGIF::BuildFrames(bool& Initial) {
  bool streamPartlyReleased = false;
  try {
    const int32_t n = Frames.Count();
    if (n == 0) return false;

    // Between frame 1 and the rest the painter may have loaded real colours.
    auto restoreIndexColours = [&] {
      if (n != 1) {
        gdi::RGBQUAD table[256];
        FillIndexColorTable(table);
        gdi::SetDIBColorTable(FrameStrip.DC, 0, 256, table);
      }
      ColorTables.Slot = ColorTableSet::kStripColorsStale;
    };
    // A frame that still fails to build once frame 1 stands (the surfaces
    // were planned for it: what is left is a lack of memory, or a host
    // service that raises) ends the animation before it, as a stream that
    // ended there would: the frames built so far are the frame table and
    // play. The surfaces and the logical size stay as planned: frame 1 may
    // already be drawn and mirrored on them.
    auto endBeforeUnbuiltFrames = [&] {
      Frames.ResizePreserve(builtFrames_);
      int32_t lastSlot = 0;
      for (const GifFrame& f : Frames.storage()) lastSlot = std::max(lastSlot, f.ColorTableSlot);
      if (ColorTables.SlotCount() > lastSlot + 1) {
        ColorTables.Entries.resize(static_cast<size_t>(lastSlot + 1) * ColorTableSet::kPerSlot);
      }
    };
    auto swallowBuildFailure = [](const std::exception_ptr& failure) {
      try {
        std::rethrow_exception(failure);  // a kind the build does not expect goes on out
      } catch (const vb::RuntimeError&) {
      } catch (const std::bad_alloc&) {
      } catch (const std::length_error&) {
      }
    };
    if (!Initial) {
      restoreIndexColours();
      try {
        BuildFramesFrom(2, streamPartlyReleased, {});
      } catch (...) {
        swallowBuildFailure(std::current_exception());
        endBeforeUnbuiltFrames();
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

    ColorTables.Slot = ColorTableSet::kStripColorsStale;
    // The surfaces were chosen before decoding: a first frame whose data broke
    // part way covers only the rows that decoded, which leaves the canvas open
    // below them as a first frame that small would, and only the mask shows it
    // open. Without one (it cannot be made) that part stays opaque black.
    auto maskWhatFrameOneLeftOpen = [&] {
      if (Canvas.Bitmap == nullptr || Canvas.MaskBitmap != nullptr) return;
      if (!FirstFrameLeavesCanvasOpen(Frames(1), ImageInfo_.Width, ImageInfo_.Height)) return;
      try {
        if (!CreateCanvasMask(Canvas, std::max(ImageInfo_.Width, 1),
                              std::max(ImageInfo_.Height, 1))) {
          return;
        }
        if (MaskColorTable.empty()) MaskColorTable.assign(256, 0);
      } catch (const std::bad_alloc&) {
      }
    };
    auto afterFrameOne = [&] {
      maskWhatFrameOneLeftOpen();
      currentFrame_ = 1;
      int32_t width = Nearest(host_.ScaleWidth());
      int32_t height = Nearest(host_.ScaleHeight());
      ComputeStretch(width, height, ImageInfo_.ScaleX, ImageInfo_.ScaleY);
    };

    if (runMode && delayAnimation_ == 0 && n > 1) {
      // Every frame now: frames 2..n decode beside frame 1 rather than after
      // it, and what follows frame 1 runs once it is built. A failure from
      // then on is the rest's own: the load stands with the frames before it.
      bool restStarted = false;
      std::exception_ptr failure;
      try {
        BuildFramesFrom(1, streamPartlyReleased, [&] {
          afterFrameOne();
          restStarted = true;
          restoreIndexColours();
        });
      } catch (...) {
        failure = std::current_exception();
      }
      if (!failure) {
        CompleteBuild();
        return true;
      }
      if (!restStarted) std::rethrow_exception(failure);
      swallowBuildFailure(failure);
      endBeforeUnbuiltFrames();
      CompleteBuild();
      return true;
    }
    BuildFrame(1);
    afterFrameOne();

    if (runMode && delayAnimation_ == 0) {
      bool rest = false;
      BuildFrames(rest);  // frames 2..n and the completion; its result is not looked at
      return true;
    }
    if (runMode && n > 1) {
      MirrorFrames(0, true, false);
      mirrored_ |= render::kFirstFrameMirrored;
      // Frames 2..n follow from the deferred-build timer. A control that
      // cannot arm it builds them now rather than never.
      if (!SetAnimationTimer(animate::TimerMode::DeferredBuild)) {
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
