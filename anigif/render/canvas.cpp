// The canvas of a composed animation, kept up to date with the disposal
// methods: cleared by frame 1, a frame's area saved before a disposal-3 frame
// and put back after it, made background after a disposal-2 frame, and the
// mask darkened wherever a frame covers.
//
// One invariant makes the final AND-then-OR show the target through every
// transparent area: wherever the mask is white, the canvas pixel is black.
#include <algorithm>
#include <cstring>

#include "anigif/render/render_tables.h"
#include "anigif/surface/ucAniGIF.h"

namespace anigif {

namespace {

constexpr uint8_t kDisposalBackground = 2;
constexpr uint8_t kDisposalPrevious = 3;

// The byte block of a DIB that a frame's rectangle covers, clipped to the DIB.
struct ByteBlock {
  int rowFirst = 0;  // rows counted from the top of the picture
  int rowCount = 0;
  size_t byteFirst = 0;  // within a row
  size_t byteCount = 0;
  bool Empty() const { return rowCount <= 0 || byteCount == 0; }
  size_t Size() const { return static_cast<size_t>(rowCount) * byteCount; }
};

ByteBlock CoveredBytes(const gdi::DibView& v, const GifFrame& f) {
  ByteBlock b;
  const int64_t x0 = std::max<int64_t>(f.Left, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{f.Left} + f.Width, v.width);
  const int64_t y0 = std::max<int64_t>(f.Top, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{f.Top} + f.Height, v.height);
  if (x1 <= x0 || y1 <= y0) return b;
  b.rowFirst = static_cast<int>(y0);
  b.rowCount = static_cast<int>(y1 - y0);
  if (v.bitCount == 1) {
    // Whole bytes: only the bits inside the rectangle change between the save
    // and the restore, so restoring the edge bytes whole is exact.
    b.byteFirst = static_cast<size_t>(x0 / 8);
    b.byteCount = static_cast<size_t>((x1 - 1) / 8 + 1) - b.byteFirst;
  } else {
    const size_t bytesPerPixel = static_cast<size_t>(v.bitCount / 8);
    b.byteFirst = static_cast<size_t>(x0) * bytesPerPixel;
    b.byteCount = static_cast<size_t>(x1 - x0) * bytesPerPixel;
  }
  return b;
}

uint8_t* RowOf(const gdi::DibView& v, int rowFromTop) {
  const size_t row = static_cast<size_t>(v.topDown ? rowFromTop : v.height - 1 - rowFromTop);
  return v.bits + row * v.stride;
}

void SaveBlock(const gdi::DibView& v, const GifFrame& f, std::vector<uint8_t>& out) {
  const ByteBlock b = CoveredBytes(v, f);
  out.assign(b.Size(), 0);
  for (int r = 0; r < b.rowCount; ++r) {
    std::memcpy(out.data() + static_cast<size_t>(r) * b.byteCount,
                RowOf(v, b.rowFirst + r) + b.byteFirst, b.byteCount);
  }
}

void RestoreBlock(const gdi::DibView& v, const GifFrame& f, const std::vector<uint8_t>& saved) {
  const ByteBlock b = CoveredBytes(v, f);
  if (b.Empty() || saved.size() != b.Size()) return;  // nothing was saved for this area
  for (int r = 0; r < b.rowCount; ++r) {
    std::memcpy(RowOf(v, b.rowFirst + r) + b.byteFirst,
                saved.data() + static_cast<size_t>(r) * b.byteCount, b.byteCount);
  }
}

bool ViewOf(gdi::HBITMAP bitmap, gdi::DibView& v) {
  return bitmap != nullptr && gdi::GetDibView(bitmap, &v) && v.bits != nullptr;
}

}  // namespace

void ucAniGIF::UpdateCanvas(int32_t i, bool AfterDraw, std::vector<uint8_t>& maskSave,
                            std::vector<uint8_t>& canvasSave) {
  const GifFrame f = Frames(i);
  gdi::DibView canvas;
  gdi::DibView mask;
  const bool hasCanvas = ViewOf(Canvas.Bitmap, canvas);
  const bool hasMask = ViewOf(Canvas.MaskBitmap, mask);
  gdi::RECT area;
  gdi::SetRect(&area, f.Left, f.Top, f.Left + f.Width, f.Top + f.Height);

  if (AfterDraw) {
    if (f.Disposal == kDisposalBackground) {
      // Background: black in the canvas, transparent (white) in the mask.
      gdi::FillRect(Canvas.DC, &area,
                    reinterpret_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
      if (Canvas.MaskBitmap != nullptr) {
        gdi::SelectObject(Canvas.DC, Canvas.MaskBitmap);
        gdi::FillRect(Canvas.DC, &area,
                      reinterpret_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
        gdi::SelectObject(Canvas.DC, Canvas.Bitmap);
      }
    } else if (f.Disposal == kDisposalPrevious) {
      if (hasCanvas) RestoreBlock(canvas, f, canvasSave);
      if (hasMask) RestoreBlock(mask, f, maskSave);
    }
    return;
  }

  if (i == 1) {
    if (hasCanvas) std::memset(canvas.bits, 0, canvas.stride * static_cast<size_t>(canvas.height));
    if (hasMask) std::memset(mask.bits, 0xFF, mask.stride * static_cast<size_t>(mask.height));
  }
  if (f.Disposal == kDisposalPrevious) {
    if (hasCanvas) SaveBlock(canvas, f, canvasSave);
    if (hasMask) SaveBlock(mask, f, maskSave);
  }
  if (Canvas.MaskBitmap != nullptr) {
    gdi::SelectObject(Canvas.DC, Canvas.MaskBitmap);
    if (f.Transparent == 1) {
      const render::StripTable table = render::MaskTable(f.TransIndex);
      LoadStripColors(table.data(), 256);
      gdi::BitBlt(Canvas.DC, f.Left, f.Top, f.Width, f.Height, FrameStrip.DC, f.Offset, f.StripY,
                  gdi::SRCAND);
    } else {
      const render::StripTable table = render::OpaqueMaskTable();
      LoadStripColors(table.data(), 256);
      gdi::BitBlt(Canvas.DC, f.Left, f.Top, f.Width, f.Height, FrameStrip.DC, f.Offset, f.StripY,
                  gdi::SRCCOPY);
    }
    gdi::SelectObject(Canvas.DC, Canvas.Bitmap);
    ColorTables.Slot = ColorTableSet::kStripColorsStale;
  }
}

}  // namespace anigif
