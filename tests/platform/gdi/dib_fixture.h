#pragma once
// A memory DC with a DIB section selected, released on scope exit, and pixel
// access computed independently of the module (from the documented layout).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi_test {

// Handles of every kind pass to SelectObject / DeleteObject as the common handle type.
template <typename Handle>
gdi::HGDIOBJ Obj(Handle h) {
  return reinterpret_cast<gdi::HGDIOBJ>(h);
}

inline gdi::RGBQUAD Quad(uint32_t rgb) {
  return gdi::RGBQUAD{static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                      static_cast<uint8_t>(rgb >> 16), 0};
}

inline gdi::BITMAPINFO Info(int width, int height, int bits,
                            const std::vector<uint32_t>& table = {}) {
  gdi::BITMAPINFO info{};
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biBitCount = static_cast<gdi::WORD>(bits);
  info.bmiHeader.biClrUsed = static_cast<gdi::DWORD>(table.size());
  for (size_t i = 0; i < table.size(); ++i) info.bmiColors[i] = Quad(table[i]);
  return info;
}

// Table whose entry i is (0, 0, i): blue i.
inline std::vector<uint32_t> IndexTable() {
  std::vector<uint32_t> t(256);
  for (uint32_t i = 0; i < 256; ++i) t[i] = i;
  return t;
}

class Dib {
 public:
  // height > 0: bottom-up; < 0: top-down. Colours are 0x00RRGGBB.
  Dib(int width, int height, int bits, const std::vector<uint32_t>& table = {}) {
    dc_ = gdi::CreateCompatibleDC(nullptr);
    const gdi::BITMAPINFO info = Info(width, height, bits, table);
    void* pixels = nullptr;
    bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &pixels, nullptr, 0);
    EXPECT_NE(bitmap_, nullptr);
    old_ = gdi::SelectObject(dc_, Obj(bitmap_));
    gdi::GetDibView(bitmap_, &view_);
    EXPECT_EQ(view_.bits, pixels);
  }
  ~Dib() {
    gdi::SelectObject(dc_, old_);
    EXPECT_TRUE(gdi::DeleteObject(Obj(bitmap_)));
    EXPECT_TRUE(gdi::DeleteDC(dc_));
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  gdi::HDC dc() const { return dc_; }
  gdi::HBITMAP bitmap() const { return bitmap_; }
  int width() const { return view_.width; }
  int height() const { return view_.height; }
  int bits() const { return view_.bitCount; }

  // Row y counted from the top of the picture.
  uint8_t* Row(int y) const {
    const int memoryRow = view_.topDown ? y : view_.height - 1 - y;
    return view_.bits + static_cast<size_t>(memoryRow) * view_.stride;
  }
  // Raw pixel value: an index for 1/8 bits, 0x00RRGGBB for 24/32.
  uint32_t Get(int x, int y) const {
    const uint8_t* r = Row(y);
    switch (view_.bitCount) {
      case 1:
        return (r[x / 8] >> (7 - x % 8)) & 1u;
      case 8:
        return r[x];
      case 24:
        return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
      default:
        return r[4 * x] | (r[4 * x + 1] << 8) | (r[4 * x + 2] << 16) |
               (static_cast<uint32_t>(r[4 * x + 3]) << 24);
    }
  }
  void Set(int x, int y, uint32_t v) {
    uint8_t* r = Row(y);
    switch (view_.bitCount) {
      case 1:
        if (v & 1) {
          r[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        } else {
          r[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
        }
        return;
      case 8:
        r[x] = static_cast<uint8_t>(v);
        return;
      case 24:
        r[3 * x] = static_cast<uint8_t>(v);
        r[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        r[3 * x + 2] = static_cast<uint8_t>(v >> 16);
        return;
      default:
        for (int b = 0; b < 4; ++b) r[4 * x + b] = static_cast<uint8_t>(v >> (8 * b));
    }
  }
  void Fill(uint32_t v) {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) Set(x, y, v);
  }
  // Sets pixels from a function of the position.
  template <typename Fn>
  void Paint(Fn fn) {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) Set(x, y, fn(x, y));
  }
  void SetTable(const std::vector<uint32_t>& table) {
    std::vector<gdi::RGBQUAD> q;
    for (uint32_t c : table) q.push_back(Quad(c));
    EXPECT_EQ(gdi::SetDIBColorTable(dc_, 0, static_cast<gdi::UINT>(q.size()), q.data()), q.size());
  }

 private:
  gdi::HDC dc_ = nullptr;
  gdi::HBITMAP bitmap_ = nullptr;
  gdi::HGDIOBJ old_ = nullptr;
  gdi::DibView view_;
};

}  // namespace gdi_test
