// The frame painter: the paint handler with the design-mode outline, the
// drawing of one frame directly or through the canvas, and the loading of
// colour tables into the frame strip.
//
// The strip holds colour indexes. A frame's colours are switched in by loading
// its table into the strip; a transparency mask is the same pixels drawn once
// more through a two-colour table (white at the transparent index, black
// elsewhere), ANDed onto the target before the colours are ORed in.
#include <algorithm>
#include <array>
#include <optional>

#include "anigif/render/background.h"
#include "anigif/render/placement.h"
#include "anigif/render/render_tables.h"
#include "anigif/render/stretch_rules.h"
#include "anigif/surface/ucAniGIF.h"

namespace anigif {

namespace {

// Stretch mode and brush origin of a target, set for halftone stretching and
// put back when the blit is done, whatever way it ends.
class HalftoneScope {
 public:
  HalftoneScope(gdi::HDC T, bool active) : T_(T), active_(active) {
    if (!active_) return;
    oldMode_ = gdi::SetStretchBltMode(T_, gdi::HALFTONE);
    gdi::SetBrushOrgEx(T_, 0, 0, &oldOrigin_);
  }
  ~HalftoneScope() {
    if (!active_) return;
    if (oldMode_ != 0) gdi::SetStretchBltMode(T_, oldMode_);
    gdi::SetBrushOrgEx(T_, oldOrigin_.x, oldOrigin_.y, nullptr);
  }
  HalftoneScope(const HalftoneScope&) = delete;
  HalftoneScope& operator=(const HalftoneScope&) = delete;

 private:
  gdi::HDC T_;
  bool active_;
  int oldMode_ = 0;
  gdi::POINT oldOrigin_;
};

}  // namespace

void ucAniGIF::OnPaint() {
  gdi::HDC dc = host_.hDC();
  DrawFrame(currentFrame_, dc);
  if (!UserMode()) {
    // The outline uses the surface's pen (dotted, window-frame colour) and brush.
    gdi::Rectangle(dc, 0, 0, Nearest(host_.ScaleWidth()), Nearest(host_.ScaleHeight()));
  }
}

void ucAniGIF::Refresh() {
  host_.Refresh();
}

bool ucAniGIF::DrawFrame(int32_t i, gdi::HDC T) {
  if (i == 0) return false;
  // A frame the strip does not hold yet (a deferred build still pending or cut
  // short) is not drawn: its strip area and offset are not its own yet.
  if (i < 0 || i > builtFrames_ || i > Frames.Count()) return false;
  // An image without area has nothing to draw and no scale to draw it with.
  if (ImageInfo_.Width < 1 || ImageInfo_.Height == 0) return false;

  const bool stretched = IsStretched(ImageInfo_.ScaleX, ImageInfo_.ScaleY);
  const GifFrame f = Frames(i);
  if (Canvas.Bitmap == nullptr) {
    const std::optional<DrawRect> r = PlacedFrameRect(
        f.Left, f.Top, f.Width, f.Height, offsetX_, offsetY_, ImageInfo_.ScaleX, ImageInfo_.ScaleY);
    if (!r) return false;  // beyond every surface: nothing to draw
    BlitFrame(i, T, stretched, r->x, r->y, r->cx, r->cy);
    return true;
  }

  std::vector<uint8_t> maskSave;
  std::vector<uint8_t> canvasSave;
  UpdateCanvas(i, false, maskSave, canvasSave);
  // Frame 1 lands on a canvas just cleared to black; its transparency mask
  // would AND black with black, so that whole pass is skipped. The OR of its
  // colours gives the same canvas.
  skipMaskOnBlack_ = (i == 1);
  BlitFrame(i, Canvas.DC, false, f.Left, f.Top, f.Width, f.Height);
  skipMaskOnBlack_ = false;
  const DrawRect r = ComposedRect(offsetX_, offsetY_, host_.ScaleWidth(), host_.ScaleHeight());
  BlitFrame(-i, T, stretched, r.x, r.y, r.cx, r.cy);
  if (f.Disposal > 1) UpdateCanvas(i, true, maskSave, canvasSave);
  return true;
}

void ucAniGIF::BlitFrame(int32_t Index, gdi::HDC T, bool Stretched, int32_t x, int32_t y,
                         int32_t cx, int32_t cy) {
  if (cy < 1 || cx < 1) return;
  const HalftoneScope halftone(T, Stretched);
  const int32_t W = ImageInfo_.Width;
  const int32_t H = ImageInfo_.Height < 0 ? -ImageInfo_.Height : ImageInfo_.Height;

  // The background goes on the control's surface, never into the canvas: the
  // canvas keeps what earlier frames drew, and the colour shows wherever
  // transparency and disposal leave the composed picture open.
  if (solidBkgColorUsed_ && T != Canvas.DC) {
    FillBackground(T, solidBkgColor_, BackgroundRect(W, H, ImageInfo_.ScaleX, ImageInfo_.ScaleY));
  }

  gdi::HDC source = nullptr;
  int32_t sx = 0;
  int32_t sy = 0;
  int32_t sw = W;
  int32_t sh = H;
  gdi::DWORD op = gdi::SRCCOPY;

  if (Index < 0) {
    source = Canvas.DC;
    if (Canvas.MaskBitmap != nullptr) {
      gdi::SelectObject(Canvas.DC, Canvas.MaskBitmap);
      if (Stretched) {
        gdi::StretchBlt(T, x, y, cx, cy, Canvas.DC, 0, 0, W, H, gdi::SRCAND);
      } else {
        gdi::BitBlt(T, x, y, cx, cy, Canvas.DC, 0, 0, gdi::SRCAND);
      }
      gdi::SelectObject(Canvas.DC, Canvas.Bitmap);
      op = gdi::SRCPAINT;
    }
    // Without a mask the AND and the OR of the canvas add up to a plain copy.
  } else {
    const GifFrame& f = Frames(Index);
    source = FrameStrip.DC;
    sx = f.Offset;
    sy = f.StripY;
    sw = f.Width;
    sh = f.Height;
    // Whole tables are loaded, zero past the frame's colour count: a pixel
    // whose index lies outside its table (damaged data) then shows black and
    // opaque, never a colour left in the strip by an earlier frame.
    constexpr int32_t count = 256;
    if (f.Transparent == 1 && skipMaskOnBlack_) {
      op = gdi::SRCPAINT;
    } else if (f.Transparent == 1) {
      const auto mask = render::MaskTable(f.TransIndex);
      LoadStripColors(mask.data(), count);
      if (Stretched) {
        gdi::StretchBlt(T, x, y, cx, cy, source, sx, sy, sw, sh, gdi::SRCAND);
      } else {
        gdi::BitBlt(T, x, y, cx, cy, source, sx, sy, gdi::SRCAND);
      }
      op = gdi::SRCPAINT;
    }
    if (f.Transparent == 1 || f.ColorTableSlot != ColorTables.Slot) {
      auto colors = render::SlotColors(ColorTables, f.ColorTableSlot);
      if (f.Transparent == 1) {
        // Black at the transparent index: the OR then leaves the target as is.
        colors[f.TransIndex] = 0;
        ColorTables.Slot = ColorTableSet::kStripColorsStale;
      } else {
        ColorTables.Slot = f.ColorTableSlot;
      }
      LoadStripColors(colors.data(), count);
    }
  }

  if (Stretched) {
    gdi::StretchBlt(T, x, y, cx, cy, source, sx, sy, sw, sh, op);
  } else {
    gdi::BitBlt(T, x, y, cx, cy, source, sx, sy, op);
  }
}

void ucAniGIF::LoadStripColors(const int32_t* colors, int32_t count) {
  count = std::clamp(count, 0, 256);
  if (count == 0 || colors == nullptr) return;
  std::array<gdi::RGBQUAD, 256> quads{};
  for (int32_t e = 0; e < count; ++e) quads[static_cast<size_t>(e)] = render::ToQuad(colors[e]);
  gdi::SetDIBColorTable(FrameStrip.DC, 0, static_cast<gdi::UINT>(count), quads.data());
  ++colorTableLoads_;
}

}  // namespace anigif
