// First-image GIF decoding over giflib's record-level API, so that only the
// first image is decompressed however many frames follow it.
#include "platform/picture/gif_first_image.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/picture/picture.h"

namespace picture {
namespace {

struct MemoryReader {
  const uint8_t* bytes;
  size_t count;
  size_t position;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  if (wanted <= 0) return 0;
  const size_t available = reader->count - reader->position;
  const size_t n = std::min(available, static_cast<size_t>(wanted));
  if (n != 0) std::memcpy(out, reader->bytes + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

bool WithinBound(int64_t width, int64_t height) {
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxPicturePixels;
}

// Reads the data sub-blocks of an extension; a graphic control extension sets the
// transparency of the image that follows it.
bool ReadExtension(GifFileType* gif, int* transparentIndex) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    const bool transparent = (block[1] & 0x01) != 0;
    *transparentIndex = transparent ? block[4] : -1;
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

bool ReadRows(GifFileType* gif, GifFirstImage* image) {
  const int width = image->width;
  const int height = image->height;
  auto readRow = [&](int row) {
    return DGifGetLine(gif, image->indexes.data() + static_cast<size_t>(row) * width, width) !=
           GIF_ERROR;
  };
  if (!gif->Image.Interlace) {
    for (int row = 0; row < height; ++row) {
      if (!readRow(row)) return false;
    }
    return true;
  }
  // Interlaced rows arrive in four passes: every 8th from 0, every 8th from 4,
  // every 4th from 2, every 2nd from 1.
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int row = kStart[pass]; row < height; row += kStep[pass]) {
      if (!readRow(row)) return false;
    }
  }
  return true;
}

std::optional<GifFirstImage> ReadImage(GifFileType* gif, int transparentIndex) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return std::nullopt;
  const GifImageDesc& desc = gif->Image;
  if (desc.Width <= 0 || desc.Height <= 0 || !WithinBound(desc.Width, desc.Height)) {
    return std::nullopt;
  }
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0) return std::nullopt;

  GifFirstImage image;
  image.left = desc.Left;
  image.top = desc.Top;
  image.width = desc.Width;
  image.height = desc.Height;
  // A screen without size shows the image where it says it stands.
  const bool screenEmpty = gif->SWidth <= 0 || gif->SHeight <= 0;
  image.screenWidth = screenEmpty ? desc.Left + desc.Width : gif->SWidth;
  image.screenHeight = screenEmpty ? desc.Top + desc.Height : gif->SHeight;
  if (!WithinBound(image.screenWidth, image.screenHeight)) return std::nullopt;

  image.colourCount = std::min(map->ColorCount, 256);
  for (int i = 0; i < image.colourCount; ++i) {
    image.colours[i] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
  }
  image.transparentIndex = transparentIndex;

  image.indexes.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  if (!ReadRows(gif, &image)) return std::nullopt;
  return image;
}

}  // namespace

std::optional<GifFirstImage> DecodeFirstGifImage(const uint8_t* bytes, size_t count) {
  if (bytes == nullptr || count == 0) return std::nullopt;
  MemoryReader reader{bytes, count, 0};
  int error = 0;
  GifHandle gif(DGifOpen(&reader, ReadFromMemory, &error));
  if (!gif) return std::nullopt;

  int transparentIndex = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return std::nullopt;
    switch (type) {
      case IMAGE_DESC_RECORD_TYPE:
        return ReadImage(gif.get(), transparentIndex);
      case EXTENSION_RECORD_TYPE:
        if (!ReadExtension(gif.get(), &transparentIndex)) return std::nullopt;
        break;
      default:  // the trailer (or anything else) before any image: no picture
        return std::nullopt;
    }
  }
}

}  // namespace picture
