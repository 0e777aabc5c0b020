#pragma once
// The picture object and the picture loader that the control hands its
// re-packaged frames and exported frames to. A picture decodes the first image
// of a GIF stream (giflib), reports its size in HIMETRIC as a system picture
// does, renders into a device context, and keeps the bytes it was made from.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"

namespace picture {

// HIMETRIC (0.01 mm) per pixel at the standard 96 pixels per inch.
int32_t PixelsToHimetric(int32_t pixels);
int32_t HimetricToPixels(int32_t himetric);

class Picture {
 public:
  virtual ~Picture() = default;
  virtual int32_t Width() const = 0;   // HIMETRIC
  virtual int32_t Height() const = 0;  // HIMETRIC
  virtual int32_t PixelWidth() const = 0;
  virtual int32_t PixelHeight() const = 0;
  // Draws the source rectangle (HIMETRIC, origin bottom-left: ySrc = Height and
  // cySrc = -Height draw upright) into dc at x, y with size cx, cy, each pixel in
  // its own colour; transparent pixels of the image are not drawn.
  virtual bool Render(gdi::HDC dc, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t xSrc,
                      int32_t ySrc, int32_t cxSrc, int32_t cySrc) const = 0;
  // The encoded bytes the picture was loaded from.
  virtual const std::vector<uint8_t>& SourceBytes() const = 0;
};

using PicturePtr = std::shared_ptr<const Picture>;

// A picture whose logical screen or whose image has more pixels than this is
// refused before any pixel memory is allocated (a hostile header cannot exhaust
// memory). It is the DIB section budget counted in 8-bit pixels: every frame that
// fits in the control's frame strip is one the loader decodes, one limit for both.
inline constexpr uint64_t kMaxPicturePixels = gdi::kDibSectionByteBudget;

// Loads a picture from an encoded stream; no picture (nullptr) for bytes that are
// no decodable GIF (also an image of which no row decodes, or one without a colour
// table), for an image of width or height 0, or for one too large to hold
// (kMaxPicturePixels). An image whose data is cut off or breaks part way gives a
// picture of the rows that decoded; the rest of it draws nothing.
PicturePtr LoadPicture(const uint8_t* bytes, size_t count);
// Whether the picture keeps a copy of the bytes it was made from. A picture that
// is only rendered once (a frame being built) needs none; SourceBytes is then empty.
enum class SourceCopy { Keep, Drop };
PicturePtr LoadPicture(const uint8_t* bytes, size_t count, SourceCopy copy);

// Live picture objects, for leak tests.
int LivePictureCount();

}  // namespace picture
