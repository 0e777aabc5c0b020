#pragma once
// Draws a decoded first image into a DIB: a source rectangle in HIMETRIC with its
// origin at the bottom-left, scaled nearest-neighbour onto a destination
// rectangle in pixels, clipped to the DIB.
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/picture/colour_translation.h"
#include "platform/picture/gif_first_image.h"

namespace picture {

struct RenderRequest {
  int32_t x = 0, y = 0, cx = 0, cy = 0;              // destination, pixels; negative extents mirror
  int32_t xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;  // source, HIMETRIC, y up from the bottom
};

// himetricWidth/Height are the picture's reported size (> 0). Pixels outside the
// image, below its decoded rows and transparent ones are left as they are. False for a zero extent.
bool RenderFirstImage(const GifFirstImage& image, int32_t himetricWidth, int32_t himetricHeight,
                      const RenderRequest& request, const ColourTranslation& translation,
                      const gdi::DibView& target);

}  // namespace picture
