// DIB sections: creation within the byte budget, colour tables, header queries and views.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gdi/dib_layout.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_convert.h"

namespace gdi {
namespace {

void FillHeader(const BitmapObject& b, BITMAPINFOHEADER* h) {
  *h = BITMAPINFOHEADER{};
  h->biSize = 40;
  h->biWidth = b.width;
  h->biHeight = b.topDown ? -b.height : b.height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(b.bitCount);
  h->biCompression = BI_RGB;
  h->biSizeImage = static_cast<DWORD>(b.stride * static_cast<size_t>(b.height));
  h->biClrUsed = static_cast<DWORD>(b.colorCount);
}

// Leaves out the stock bitmap, so the colour table calls cannot change the one that DCs share.
BitmapObject* SelectedDib(HDC handle) {
  DcObject* dc = registry::FindDc(handle);
  if (dc == nullptr || dc->bitmap == nullptr || dc->bitmap->stock) return nullptr;
  return dc->bitmap;
}

}  // namespace

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset) {
  // Cleared before any test, so each failure below leaves the caller with a null pointer.
  if (bits != nullptr) *bits = nullptr;
  if (dc != nullptr && registry::FindDc(dc) == nullptr) return nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr || offset != 0) {
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < 40 || h.biPlanes != 1 || h.biCompression != BI_RGB) return nullptr;
  DibLayout layout;
  if (!ComputeDibLayout(h.biWidth, h.biHeight, h.biBitCount, kDibSectionByteBudget, &layout)) {
    return nullptr;
  }

  // Zero-filled; the stride is a multiple of 4, so the words cover every byte exactly.
  PixelMemory storage = PixelMemory::Zeroed(layout.bytes / 4);
  auto* b = new BitmapObject;
  b->width = h.biWidth;
  // The sign of biHeight survives only in topDown: -480 gives height 480 and topDown true.
  b->height = layout.rows;
  b->bitCount = h.biBitCount;
  b->topDown = h.biHeight < 0;
  b->stride = layout.stride;
  b->storage = std::move(storage);
  // Taken after the move, from the storage the bitmap now owns; the pointer handed to the caller
  // is good only while the bitmap lives.
  b->bits = reinterpret_cast<uint8_t*>(b->storage.get());
  if (b->bitCount <= 8) {
    const DWORD full = DWORD{1} << b->bitCount;
    // Here full is 2 or 256. A biClrUsed of 0 means a full table and a larger one is cut: 300 at 8
    // bits gives 256, which keeps the loop inside bmiColors.
    b->colorCount = static_cast<int>(h.biClrUsed == 0 ? full : std::min(h.biClrUsed, full));
    for (int i = 0; i < b->colorCount; ++i) {
      // Each entry is held twice, raw in quads for reading back and converted in colors; both must
      // change together, as in SetDIBColorTable.
      b->quads[i] = info->bmiColors[i];
      b->colors[i] = RgbOf(info->bmiColors[i]);
    }
  }
  registry::Add(b);
  if (bits != nullptr) *bits = b->bits;
  return b;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors) {
  BitmapObject* b = SelectedDib(dc);
  if (b == nullptr || colors == nullptr || start >= static_cast<UINT>(b->colorCount)) return 0;
  // The test above keeps this subtraction from wrapping. With 256 colours, start 250 and count 10,
  // n is 6.
  const UINT n = std::min(count, static_cast<UINT>(b->colorCount) - start);
  for (UINT i = 0; i < n; ++i) {
    b->quads[start + i] = colors[i];
    b->colors[start + i] = RgbOf(colors[i]);
  }
  return n;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
  BitmapObject* b = SelectedDib(dc);
  if (b == nullptr || colors == nullptr || start >= static_cast<UINT>(b->colorCount)) return 0;
  const UINT n = std::min(count, static_cast<UINT>(b->colorCount) - start);
  std::memcpy(colors, b->quads + start, n * sizeof(RGBQUAD));
  return n;
}

// The DC is only validated; the bitmap need not be selected into it. Returns 1 for a header query,
// otherwise the number of lines copied, which may be less than asked for.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
  BitmapObject* b = registry::FindBitmap(bitmap);
  if (registry::FindDc(dc) == nullptr || b == nullptr || info == nullptr ||
      usage != DIB_RGB_COLORS) {
    return 0;
  }
  if (bits == nullptr) {
    FillHeader(*b, &info->bmiHeader);
    std::memcpy(info->bmiColors, b->quads, sizeof(RGBQUAD) * static_cast<size_t>(b->colorCount));
    return 1;
  }
  // Copy scan lines into the caller's format: the same palette depth (raw indexes and the
  // table), or 24/32-bit colours. Lines count from the bottom for a bottom-up target.
  BITMAPINFOHEADER& h = info->bmiHeader;
  const int outBits = h.biBitCount;
  // Indexes are copied only between equal depths; a 1-bit bitmap asked for as 8-bit, or the
  // reverse, fails the next test.
  const bool sameIndexed = outBits == b->bitCount && outBits <= 8;
  if (!sameIndexed && outBits != 24 && outBits != 32) return 0;
  if (h.biWidth != b->width || start >= static_cast<UINT>(b->height)) return 0;
  const bool outTopDown = h.biHeight < 0;
  const UINT n = std::min(lines, static_cast<UINT>(b->height) - start);
  const size_t outStride = DibStride(outBits, b->width);
  auto* out = static_cast<uint8_t*>(bits);
  for (UINT k = 0; k < n; ++k) {
    const int line = static_cast<int>(start + k);
    const int y = outTopDown ? line : b->height - 1 - line;  // row from the top
    // Offset by k, not by line: the caller's buffer begins with line start.
    uint8_t* target = out + static_cast<size_t>(k) * outStride;
    if (sameIndexed) {
      // Equal width and depth give equal strides, so this copies the whole row with its padding.
      std::memcpy(target, b->Row(y), outStride);
    } else {
      const uint8_t* row = b->Row(y);
      for (int x = 0; x < b->width; ++x) StorePixel(outBits, target, x, PixelColour(*b, row, x));
    }
  }
  if (sameIndexed) {
    std::memcpy(info->bmiColors, b->quads, sizeof(RGBQUAD) * static_cast<size_t>(b->colorCount));
  }
  return static_cast<int>(n);
}

// The view borrows the pixels: its bits must not be used after the bitmap is deleted. Stock
// bitmaps are not excluded here.
bool GetDibView(HBITMAP bitmap, DibView* view) {
  BitmapObject* b = registry::FindBitmap(bitmap);
  if (b == nullptr || view == nullptr) return false;
  view->width = b->width;
  view->height = b->height;
  view->bitCount = b->bitCount;
  view->topDown = b->topDown;
  view->stride = b->stride;
  view->bits = b->bits;
  view->pagesOnFirstWrite = b->storage.mapped();
  return true;
}

}  // namespace gdi
