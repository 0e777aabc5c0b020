/*
 * Creates and releases a pixel buffer that a GDI memory DC and a cairo image surface share, so
 * nothing is copied between them. Create either completes all parts or releases what it had made,
 * which lets valid() test the DC alone. Neither library sees the other's drawing, so MarkDirty has
 * to follow GDI output before cairo uses the pixels.
 */
#include "platform/gtk/dib_surface.h"

#include <cstring>

namespace gtkhost {

uint32_t ResolveColor(uint32_t colorref) {
  // The low byte is the system colour's index: 0x8000000F asks for system colour 15.
  if (colorref & 0x80000000u) return gdi::GetSysColor(static_cast<int>(colorref & 0xFFu));
  return colorref & 0x00FFFFFFu;
}

bool DibSurface::Create(int width, int height) {
  Release();
  if (width <= 0 || height <= 0) return false;
  gdi::HDC screen = gdi::GetDC(nullptr);
  dc_ = gdi::CreateCompatibleDC(screen);
  gdi::ReleaseDC(nullptr, screen);
  if (dc_ == nullptr) return false;

  gdi::BITMAPINFO info{};
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as cairo expects its rows
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = gdi::BI_RGB;
  void* bits = nullptr;
  bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
  // cairo must step through the rows exactly as the DIB lays them out, so a differing stride
  // counts as failure.
  if (bitmap_ == nullptr || !gdi::GetDibView(bitmap_, &view_) ||
      view_.stride !=
          static_cast<size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, view_.width))) {
    Release();
    return false;
  }
  oldBitmap_ = gdi::SelectObject(dc_, bitmap_);
  cairo_ = cairo_image_surface_create_for_data(view_.bits, CAIRO_FORMAT_RGB24, view_.width,
                                               view_.height, static_cast<int>(view_.stride));
  if (cairo_surface_status(cairo_) != CAIRO_STATUS_SUCCESS) {
    Release();
    return false;
  }
  return true;
}

void DibSurface::Release() {
  if (cairo_ != nullptr) {
    // The cairo surface only borrows the DIB's memory, so it is finished before the bitmap is
    // deleted.
    cairo_surface_finish(cairo_);
    cairo_surface_destroy(cairo_);
    cairo_ = nullptr;
  }
  if (dc_ != nullptr) {
    // The bitmap has to leave the DC before either is deleted.
    if (oldBitmap_ != nullptr) gdi::SelectObject(dc_, oldBitmap_);
    gdi::DeleteDC(dc_);
    dc_ = nullptr;
  }
  if (bitmap_ != nullptr) {
    gdi::DeleteObject(bitmap_);
    bitmap_ = nullptr;
  }
  oldBitmap_ = nullptr;
  view_ = gdi::DibView{};
}

void DibSurface::MarkDirty() const {
  if (cairo_ != nullptr) cairo_surface_mark_dirty(cairo_);
}

void DibSurface::Fill(uint32_t colorref) const {
  if (dc_ == nullptr) return;
  gdi::HBRUSH brush = gdi::CreateSolidBrush(ResolveColor(colorref));
  gdi::RECT rect;
  gdi::SetRect(&rect, 0, 0, view_.width, view_.height);
  gdi::FillRect(dc_, &rect, brush);
  gdi::DeleteObject(brush);
}

uint32_t DibSurface::PixelAt(int x, int y) const {
  if (dc_ == nullptr || x < 0 || y < 0 || x >= view_.width || y >= view_.height) return 0;
  uint32_t pixel;
  std::memcpy(&pixel, view_.bits + static_cast<size_t>(y) * view_.stride + size_t(x) * 4, 4);
  return pixel & 0x00FFFFFFu;
}

}  // namespace gtkhost
