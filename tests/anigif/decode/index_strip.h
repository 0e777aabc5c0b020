/*
 * Creates an off-screen 8-bit bitmap, selects it into its own memory DC and keeps a direct view of
 * its bytes for as long as the object lives. Drawing through dc() and reading through view() reach
 * the same pixels.
 */
#pragma once
// An 8-bit bottom-up DIB with the index colour table, as the frame strip is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace decode_test {

// An 8-bit bottom-up DIB with the index colour table, every byte 0xEE.
class Strip {
 public:
  Strip(int w, int h) {
    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    // A positive height is what makes the DIB bottom-up.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biClrUsed = 256;
    for (int i = 0; i < 256; ++i)
      info.bmiColors[i] = gdi::RGBQUAD{static_cast<gdi::BYTE>(i), 0, 0, 0};
    gdi::HDC screen = gdi::GetDC(nullptr);
    dc_ = gdi::CreateCompatibleDC(screen);
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    gdi::ReleaseDC(nullptr, screen);
    old_ = gdi::SelectObject(dc_, bitmap_);
    EXPECT_TRUE(gdi::GetDibView(bitmap_, &view_));
    // The fill covers whole strides, padding included, so All() also reveals writes beyond the
    // row's width.
    std::fill(view_.bits, view_.bits + view_.stride * view_.height, uint8_t{0xEE});
  }
  ~Strip() {
    // GDI will not delete a bitmap that is still selected, so the old one goes back first.
    gdi::SelectObject(dc_, old_);
    gdi::DeleteObject(bitmap_);
    gdi::DeleteDC(dc_);
  }
  // A copy would release the same handles twice.
  Strip(const Strip&) = delete;
  Strip& operator=(const Strip&) = delete;
  gdi::HDC dc() const { return dc_; }
  const gdi::DibView& view() const { return view_; }
  std::vector<uint8_t> All() const {
    return std::vector<uint8_t>(view_.bits, view_.bits + view_.stride * view_.height);
  }

 private:
  gdi::HDC dc_ = nullptr;
  gdi::HBITMAP bitmap_ = nullptr;
  gdi::HGDIOBJ old_ = nullptr;
  gdi::DibView view_;
};

}  // namespace decode_test
