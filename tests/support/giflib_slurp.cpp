/*
 * Reads a GIF from memory with giflib for two callers that share one open-and-slurp step: one
 * copies every image with its colours and timing, the other only packs the indexes into a strip.
 * Both copy what they need before closing the handle, which owns the images.
 */
#include "giflib_slurp.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {

struct MemoryReader {
  const uint8_t* bytes;
  size_t count;
  size_t at;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int wanted) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(wanted, 0)), r->count - r->at);
  // An empty input may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (n != 0) std::memcpy(out, r->bytes + r->at, n);
  r->at += n;
  return static_cast<int>(n);
}

// Opens and slurps; the caller closes.
GifFileType* Slurp(MemoryReader& reader, bool& ok) {
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadMemory, &error);
  // A stream can open and still fail to slurp, so the handle may be non-null while ok is false; it
  // then still needs closing.
  ok = gif != nullptr && DGifSlurp(gif) == GIF_OK;
  return gif;
}

void Close(GifFileType* gif) {
  int error = 0;
  if (gif != nullptr) DGifCloseFile(gif, &error);
}

}  // namespace

SlurpedGif SlurpWithGiflib(const std::vector<uint8_t>& bytes) {
  SlurpedGif out;
  MemoryReader reader{bytes.data(), bytes.size(), 0};
  GifFileType* gif = Slurp(reader, out.ok);
  // Only a failed open returns here. After a failed slurp the copying goes on with whatever images
  // giflib kept, so callers tell success by ok, not by the image list.
  if (gif == nullptr) return out;
  out.screenWidth = gif->SWidth;
  out.screenHeight = gif->SHeight;
  out.background = gif->SBackGroundColor;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& s = gif->SavedImages[i];
    SlurpedImage im;
    im.left = s.ImageDesc.Left;
    im.top = s.ImageDesc.Top;
    im.width = s.ImageDesc.Width;
    im.height = s.ImageDesc.Height;
    im.interlaced = s.ImageDesc.Interlace;
    im.localTable = s.ImageDesc.ColorMap != nullptr;
    const ColorMapObject* map = im.localTable ? s.ImageDesc.ColorMap : gif->SColorMap;
    if (map != nullptr) {
      im.colorCount = map->ColorCount;
      for (int c = 0; c < map->ColorCount; ++c) {
        const GifColorType& k = map->Colors[c];
        // Red 0x12, green 0x34 and blue 0x56 pack to 0x00123456.
        im.colors.push_back((uint32_t{k.Red} << 16) | (uint32_t{k.Green} << 8) | k.Blue);
      }
    }
    if (s.RasterBits != nullptr) {
      im.indexes.assign(s.RasterBits, s.RasterBits + size_t(im.width) * size_t(im.height));
    }
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      im.transparentIndex = gcb.TransparentColor;
      im.disposal = gcb.DisposalMode;
      im.delayCs = gcb.DelayTime;
    }
    out.images.push_back(std::move(im));
  }
  Close(gif);
  return out;
}

int64_t SlurpIntoStrip(const uint8_t* bytes, size_t count, std::vector<uint8_t>& strip) {
  MemoryReader reader{bytes, count, 0};
  bool ok = false;
  GifFileType* gif = Slurp(reader, ok);
  if (!ok) {
    Close(gif);
    return 0;
  }
  int64_t width = 0;
  int height = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    width += gif->SavedImages[i].ImageDesc.Width;
    height = std::max(height, gif->SavedImages[i].ImageDesc.Height);
  }
  // The strip is as wide as all images together and as high as the tallest; below shorter images
  // it stays 0. Images of 3 x 2 and 2 x 4 give a 5 x 4 strip, where row 1 of the second image
  // starts at offset 1 * 5 + 3 = 8.
  strip.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  int64_t x = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& s = gif->SavedImages[i];
    const int w = s.ImageDesc.Width;
    for (int y = 0; y < s.ImageDesc.Height; ++y) {
      std::memcpy(strip.data() + static_cast<size_t>(y) * width + x, s.RasterBits + size_t(y) * w,
                  static_cast<size_t>(w));
    }
    x += w;
  }
  Close(gif);
  return width;
}

}  // namespace testsupport
