/*
 * Feeds a byte vector to giflib through a read callback and copies the first image into a plain
 * struct. The reader sits on the stack of the decoding call and giflib reaches it through
 * UserData, so it has to outlast the handle. Everything wanted is copied out before the handle is
 * closed, because closing frees giflib's images and tables.
 */
#include "tests/support/giflib_decode.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace testsupport {
namespace {

struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  size_t left = reader->bytes->size() - reader->pos;
  // A request past the end is cut to what is left: with 10 bytes left, asking for 16 returns 10,
  // which giflib sees as a short read.
  size_t n = std::min(left, static_cast<size_t>(length < 0 ? 0 : length));
  std::memcpy(out, reader->bytes->data() + reader->pos, n);
  reader->pos += n;
  return static_cast<int>(n);
}

}  // namespace

std::optional<DecodedImage> DecodeWithGiflib(const std::vector<uint8_t>& stream) {
  MemoryReader reader{&stream};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (gif == nullptr) return std::nullopt;
  std::optional<DecodedImage> result;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map =
        image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    DecodedImage d;
    d.width = image.ImageDesc.Width;
    d.height = image.ImageDesc.Height;
    d.indexes.assign(image.RasterBits, image.RasterBits + static_cast<size_t>(d.width) *
                                                              static_cast<size_t>(d.height));
    if (map != nullptr) {
      d.colorCount = map->ColorCount;
      for (int i = 0; i < map->ColorCount && i < 256; ++i) {
        const GifColorType& c = map->Colors[i];
        d.colors[static_cast<size_t>(i)] =
            (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    GraphicsControlBlock gcb;
    // Without a graphic control extension the call fails and the index keeps its -1.
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) d.transparentIndex = gcb.TransparentColor;
    result = std::move(d);
  }
  DGifCloseFile(gif, &error);
  return result;
}

}  // namespace testsupport
