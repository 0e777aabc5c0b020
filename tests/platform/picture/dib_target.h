/*
 * Gives tests one way to address pixels, x,y from the top left, whatever the depth and row order
 * of the bitmap underneath. The constructor builds the DC and bitmap and takes a view of the bits;
 * Line turns y into a row address from that view, Pixel and SetPixel find the pixel within the
 * row, and Fill goes through SetPixel. A test fills the target, renders into dc() and reads the
 * result back.
 */
#pragma once
// A memory DC with a DIB section selected into it, as a Render target in the
// picture tests; owns both and reads pixels back in a format-neutral way.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/gdi/gdi.h"

namespace picture_test {

// The index colour table: entry i is blue i, green 0, red 0.
inline std::vector<gdi::RGBQUAD> IndexColourTable() {
  std::vector<gdi::RGBQUAD> table(256);
  for (int i = 0; i < 256; ++i) table[i].rgbBlue = static_cast<uint8_t>(i);
  return table;
}

class DibTarget {
 public:
  DibTarget(int width, int height, int bitCount, bool topDown,
            const std::vector<gdi::RGBQUAD>& table = {})
      : bitCount_(bitCount) {
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    // In a DIB header a negative height means that the top row is stored first.
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biBitCount = static_cast<gdi::WORD>(bitCount);
    info.bmiHeader.biClrUsed = static_cast<gdi::DWORD>(table.size());
    for (size_t i = 0; i < table.size() && i < 256; ++i) info.bmiColors[i] = table[i];
    gdi::HDC screen = gdi::GetDC(nullptr);
    dc_ = gdi::CreateCompatibleDC(screen);
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    // Released before the check below, so that a throw does not leave the screen DC held.
    gdi::ReleaseDC(nullptr, screen);
    if (dc_ == nullptr || bitmap_ == nullptr) throw std::runtime_error("DIB target");
    old_ = gdi::SelectObject(dc_, reinterpret_cast<gdi::HGDIOBJ>(bitmap_));
    if (!gdi::GetDibView(bitmap_, &view_)) throw std::runtime_error("DIB view");
  }
  ~DibTarget() {
    // The old bitmap goes back first, because a bitmap should not be deleted while it is selected
    // into a DC.
    gdi::SelectObject(dc_, old_);
    gdi::DeleteObject(reinterpret_cast<gdi::HGDIOBJ>(bitmap_));
    gdi::DeleteDC(dc_);
  }
  // A copy would delete the same handles a second time.
  DibTarget(const DibTarget&) = delete;
  DibTarget& operator=(const DibTarget&) = delete;

  gdi::HDC dc() const { return dc_; }
  int width() const { return view_.width; }
  int height() const { return view_.height; }

  // 1 and 8 bits: the table index; 24 and 32 bits: 0x00RRGGBB.
  uint32_t Pixel(int x, int y) const {
    const uint8_t* line = Line(y);
    switch (bitCount_) {
      case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
        return (line[x >> 3] >> (7 - (x & 7))) & 1;
      case 8:
        return line[x];
      case 24:
      case 32: {
        // Bytes are stored blue, green, red. The fourth byte at 32 bits is ignored, so it cannot
        // cause a mismatch.
        const uint8_t* p = line + x * (bitCount_ / 8);
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
    }
    return 0;
  }
  void SetPixel(int x, int y, uint32_t value) {
    uint8_t* line = Line(y);
    switch (bitCount_) {
      case 1: {
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        line[x >> 3] = value != 0 ? (line[x >> 3] | mask) : (line[x >> 3] & ~mask);
        break;
      }
      case 8:
        line[x] = static_cast<uint8_t>(value);
        break;
      default: {
        uint8_t* p = line + x * (bitCount_ / 8);
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
      }
    }
  }
  void Fill(uint32_t value) {
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) SetPixel(x, y, value);
    }
  }
  // The raw bytes of the row shown at y (0 = top), for layout checks.
  const uint8_t* Line(int y) const {
    // Bottom-up rows are mirrored: with height 4, y = 0 is stored row 3.
    const int row = view_.topDown ? y : view_.height - 1 - y;
    return view_.bits + static_cast<size_t>(row) * view_.stride;
  }
  uint8_t* Line(int y) {
    const int row = view_.topDown ? y : view_.height - 1 - y;
    return view_.bits + static_cast<size_t>(row) * view_.stride;
  }

 private:
  int bitCount_;
  gdi::HDC dc_ = nullptr;
  gdi::HBITMAP bitmap_ = nullptr;
  gdi::HGDIOBJ old_ = nullptr;
  gdi::DibView view_;
};

}  // namespace picture_test
