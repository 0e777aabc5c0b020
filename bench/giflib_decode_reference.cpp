// The reference for the whole-process `anigif info` benchmark: a plain giflib
// program that decodes every image of FILE (DGifSlurp), touches each image's
// indexes once, and prints the image count and the logical size.
//   giflib_decode_reference FILE
#include <gif_lib.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: giflib_decode_reference FILE\n");
    return 2;
  }
  int error = 0;
  GifFileType* gif = DGifOpenFileName(argv[1], &error);
  if (gif == nullptr) {
    std::fprintf(stderr, "giflib_decode_reference: %s\n", GifErrorString(error));
    return 1;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    std::fprintf(stderr, "giflib_decode_reference: %s\n", GifErrorString(gif->Error));
    DGifCloseFile(gif, &error);
    return 1;
  }
  uint32_t checksum = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const long pixels = static_cast<long>(image.ImageDesc.Width) * image.ImageDesc.Height;
    for (long p = 0; p < pixels; ++p) checksum += image.RasterBits[p];
  }
  std::printf("{\"frames\":%d,\"width\":%d,\"height\":%d,\"checksum\":%u}\n", gif->ImageCount,
              gif->SWidth, gif->SHeight, checksum);
  DGifCloseFile(gif, &error);
  return 0;
}
