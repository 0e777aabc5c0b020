#pragma once
// A drawing surface the control paints with GDI calls and GTK shows with cairo:
// a memory DC holding a 32-bit top-down DIB section, and a cairo RGB24 image
// surface over the same pixel memory (both lay a pixel out as 0x00RRGGBB).
#include <cairo.h>

#include <cstdint>

#include "platform/gdi/gdi.h"

namespace gtkhost {

class DibSurface {
 public:
  DibSurface() = default;
  ~DibSurface() { Release(); }
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  // Replaces the surface with one of the given size; false (and no surface) for
  // a size of 0 or one the DIB budget refuses.
  bool Create(int width, int height);
  void Release();

  bool valid() const { return dc_ != nullptr; }
  int width() const { return view_.width; }
  int height() const { return view_.height; }
  gdi::HDC dc() const { return dc_; }
  gdi::HBITMAP bitmap() const { return bitmap_; }
  // Valid while the surface exists; call MarkDirty after GDI drew into the bits.
  cairo_surface_t* cairo() const { return cairo_; }
  void MarkDirty() const;
  // Fills the whole surface with a colour (0x00BBGGRR or a system colour).
  void Fill(uint32_t colorref) const;
  // The pixel rows, top down, 0x00RRGGBB each; null without a surface.
  const uint8_t* bits() const { return view_.bits; }
  size_t stride() const { return view_.stride; }
  // Pixel as 0x00RRGGBB, 0 outside.
  uint32_t PixelAt(int x, int y) const;

 private:
  gdi::HDC dc_ = nullptr;
  gdi::HBITMAP bitmap_ = nullptr;
  gdi::HGDIOBJ oldBitmap_ = nullptr;
  gdi::DibView view_;
  cairo_surface_t* cairo_ = nullptr;
};

// 0x00BBGGRR or 0x80000000 + n (system colour n) as a plain 0x00BBGGRR colour.
uint32_t ResolveColor(uint32_t colorref);

}  // namespace gtkhost
