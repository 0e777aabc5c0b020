/*
 * Encodes a small GIF in memory: giflib writes through a callback into a local vector, taking the
 * screen, one image and its rows in that order, and is closed before the vector is returned, since
 * closing writes the trailer.
 */
#pragma once
// A small single-image GIF written with giflib's encoder, for picture entries.
#include <gif_lib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace store_test {

// giflib keeps the first argument of EGifOpen as UserData, and takes a returned count other than
// length as a failed write.
inline int AppendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// width x height pixels of a four-colour diagonal pattern.
inline std::vector<uint8_t> SmallGif(int width, int height) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  bool ok = EGifPutScreenDesc(gif, width, height, 2, 0, map) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  for (int y = 0; ok && y < height; ++y) {
    for (int x = 0; x < width; ++x)
      row[static_cast<size_t>(x)] = static_cast<GifPixelType>((x + y) % 4);
    ok = EGifPutLine(gif, row.data(), width) != GIF_ERROR;
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  // Thrown after the close and the free, so a failed encode releases both first.
  if (!ok) throw std::runtime_error("giflib could not encode the test GIF");
  return out;
}

}  // namespace store_test
