// The headless host's surface: one memory DC for the host's life, with a 32-bit
// top-down DIB section of the client size, the outline pen and the hollow brush
// selected; each paint erases it to the back colour before the control draws.
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace headless {

namespace {

// A colour with the top bit set names a system colour (0x80000000 + index).
gdi::COLORREF ResolveColor(uint32_t color) {
  if ((color & 0x80000000u) != 0) return gdi::GetSysColor(static_cast<int>(color & 0xFFFFu));
  return color & 0x00FFFFFFu;
}

// Drawing styles that have a pen style of their own; the rest draw solid.
int PenStyleOf(int32_t drawStyle) {
  switch (drawStyle) {
    case gdi::PS_DASH:
    case gdi::PS_DOT:
    case gdi::PS_NULL:
      return drawStyle;
    default:
      return gdi::PS_SOLID;
  }
}

}  // namespace

HeadlessHost::HeadlessHost(user::VirtualClockLoop& loop, int widthPx, int heightPx) : loop_(loop) {
  window_ = user::CreateWindowHandle(loop_);
  gdi::HDC screen = gdi::GetDC(nullptr);
  dc_ = gdi::CreateCompatibleDC(screen);
  gdi::ReleaseDC(nullptr, screen);
  if (dc_ == nullptr) {
    user::DestroyWindowHandle(window_);
    throw std::runtime_error("headless host: no memory device context");
  }
  oldBrush_ = gdi::SelectObject(dc_, gdi::GetStockObject(gdi::NULL_BRUSH));
  RecreatePen();
  CreateSurface(std::clamp(widthPx, 0, kMaxClientPixels),
                std::clamp(heightPx, 0, kMaxClientPixels));
}

HeadlessHost::~HeadlessHost() {
  // A download still running must not report to a host that is gone.
  if (downloads_ != nullptr) downloads_->CancelAll(sink_);
  DestroySurface();
  if (oldPen_ != nullptr) gdi::SelectObject(dc_, oldPen_);
  if (oldBrush_ != nullptr) gdi::SelectObject(dc_, oldBrush_);
  gdi::DeleteDC(dc_);
  if (pen_ != nullptr) gdi::DeleteObject(pen_);
  user::DestroyWindowHandle(window_);
}

void HeadlessHost::CreateSurface(int widthPx, int heightPx) {
  DestroySurface();
  width_ = widthPx;
  height_ = heightPx;
  if (widthPx == 0 || heightPx == 0) return;

  gdi::BITMAPINFO info{};
  info.bmiHeader.biWidth = widthPx;
  info.bmiHeader.biHeight = -heightPx;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = gdi::BI_RGB;
  void* bits = nullptr;
  gdi::HBITMAP bitmap = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return;  // over the DIB budget: no surface
  bitmap_ = bitmap;
  oldBitmap_ = gdi::SelectObject(dc_, bitmap_);
  gdi::GetDibView(bitmap_, &view_);
}

void HeadlessHost::DestroySurface() {
  if (bitmap_ != nullptr) {
    if (oldBitmap_ != nullptr) gdi::SelectObject(dc_, oldBitmap_);
    gdi::DeleteObject(bitmap_);
  }
  bitmap_ = nullptr;
  oldBitmap_ = nullptr;
  view_ = gdi::DibView{};
}

void HeadlessHost::RecreatePen() {
  gdi::HPEN pen = gdi::CreatePen(PenStyleOf(drawStyle_), 1, ResolveColor(foreColor_));
  if (pen == nullptr) return;
  gdi::HGDIOBJ previous = gdi::SelectObject(dc_, pen);
  if (pen_ == nullptr) {
    oldPen_ = previous;
  } else {
    gdi::DeleteObject(pen_);
  }
  pen_ = pen;
}

void HeadlessHost::SetDrawStyle(int32_t style) {
  drawStyle_ = style;
  RecreatePen();
}

void HeadlessHost::SetForeColor(uint32_t color) {
  foreColor_ = color;
  RecreatePen();
}

void HeadlessHost::Paint() {
  if (painting_) return;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{painting_ = true};
  Erase();
  ++paints_;
  if (control_ != nullptr) faults_.Run("paint", [&] { control_->OnPaint(); });
}

void HeadlessHost::Erase() {
  const gdi::COLORREF color = ResolveColor(backColor_);
  if (view_.bits == nullptr || gdi::GetSelectedBitmap(dc_) != bitmap_) {
    // No surface of its own in the DC: the fill goes wherever the DC draws.
    gdi::RECT all{0, 0, width_, height_};
    gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
    if (brush != nullptr) {
      gdi::FillRect(dc_, &all, brush);
      gdi::DeleteObject(brush);
    }
    return;
  }
  // The surface's own pixels, written straight: the erase is a whole pass over
  // the surface before every paint. The pixel is 0x00RRGGBB, top byte clear.
  const uint32_t pixel = ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
  const size_t rowBytes = static_cast<size_t>(view_.width) * sizeof pixel;
  const auto row = [&](int y) { return view_.bits + static_cast<size_t>(y) * view_.stride; };
  if (pixel == 0 && view_.stride == rowBytes) {
    std::memset(view_.bits, 0, rowBytes * static_cast<size_t>(view_.height));
    return;
  }
  std::fill_n(reinterpret_cast<uint32_t*>(row(0)), view_.width, pixel);
  for (int y = 1; y < view_.height; ++y) std::memcpy(row(y), row(0), rowBytes);
}

void HeadlessHost::Refresh() {
  Paint();
}

uint32_t HeadlessHost::PixelAt(int x, int y) const {
  if (view_.bits == nullptr || x < 0 || y < 0 || x >= view_.width || y >= view_.height) {
    throw std::out_of_range("headless host: pixel (" + std::to_string(x) + ", " +
                            std::to_string(y) + ") outside the surface");
  }
  const size_t row = static_cast<size_t>(view_.topDown ? y : view_.height - 1 - y);
  const uint8_t* p = view_.bits + row * view_.stride + static_cast<size_t>(x) * 4;
  return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

}  // namespace headless
