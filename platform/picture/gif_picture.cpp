// The picture object over a decoded first image, and the loader that makes it.
#include <atomic>
#include <utility>

#include "platform/picture/colour_translation.h"
#include "platform/picture/gif_first_image.h"
#include "platform/picture/picture.h"
#include "platform/picture/render_first_image.h"

namespace picture {
namespace {

// Decodes a GIF stream's first image once, on loading, and wraps it in an immutable shared picture
// that can be rendered repeatedly. Each render maps the stored colour indexes to the colours of
// the bitmap selected in the device context, then draws them. Constructor and destructor keep a
// process-wide count of live pictures.
int& LiveCount() {
  static int count = 0;
  return count;
}

class GifPicture final : public Picture {
 public:
  // The sizes read image_, not the parameter, which has been moved from by then; this needs image_
  // declared before them. A 100-pixel screen gives 2646 HIMETRIC (2645.83 rounded).
  GifPicture(GifFirstImage image, std::vector<uint8_t> source)
      : image_(std::move(image)),
        source_(std::move(source)),
        himetricWidth_(PixelsToHimetric(image_.screenWidth)),
        himetricHeight_(PixelsToHimetric(image_.screenHeight)) {
    ++LiveCount();
  }
  ~GifPicture() override { --LiveCount(); }
  // A copy would skip the increment but still decrement on destruction, unbalancing the count.
  GifPicture(const GifPicture&) = delete;
  GifPicture& operator=(const GifPicture&) = delete;

  int32_t Width() const override { return himetricWidth_; }
  int32_t Height() const override { return himetricHeight_; }
  int32_t PixelWidth() const override { return image_.screenWidth; }
  int32_t PixelHeight() const override { return image_.screenHeight; }
  const std::vector<uint8_t>& SourceBytes() const override { return source_; }

  bool Render(gdi::HDC dc, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t xSrc, int32_t ySrc,
              int32_t cxSrc, int32_t cySrc) const override {
    gdi::HBITMAP bitmap = gdi::GetSelectedBitmap(dc);
    gdi::DibView target;
    if (bitmap == nullptr || !gdi::GetDibView(bitmap, &target)) return false;

    gdi::RGBQUAD table[256];
    int tableCount = 0;
    // Only these depths store palette indexes; for others tableCount stays 0.
    if (target.bitCount == 1 || target.bitCount == 8) {
      tableCount = static_cast<int>(gdi::GetDIBColorTable(dc, 0, 256, table));
    }
    ColourTranslation translation;
    if (!BuildColourTranslation(image_, target.bitCount, table, tableCount, &translation)) {
      return false;
    }
    const RenderRequest request{x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc};
    // Also true when the destination lies wholly outside the bitmap and nothing is drawn.
    return RenderFirstImage(image_, himetricWidth_, himetricHeight_, request, translation, target);
  }

 private:
  GifFirstImage image_;
  std::vector<uint8_t> source_;
  int32_t himetricWidth_;
  int32_t himetricHeight_;
};

}  // namespace

PicturePtr LoadPicture(const uint8_t* bytes, size_t count) {
  return LoadPicture(bytes, count, SourceCopy::Keep);
}

PicturePtr LoadPicture(const uint8_t* bytes, size_t count, SourceCopy copy) {
  std::optional<GifFirstImage> image = DecodeFirstGifImage(bytes, count);
  if (!image) return nullptr;
  std::vector<uint8_t> source;
  // Copied only after decoding succeeds, so a refused stream costs no copy.
  if (copy == SourceCopy::Keep) source.assign(bytes, bytes + count);
  return std::make_shared<const GifPicture>(std::move(*image), std::move(source));
}

int LivePictureCount() {
  return LiveCount();
}

}  // namespace picture
