#pragma once
// White-box access for the palette tests: the export procedure itself, for
// frame numbers the getter never passes.
#include <cstdint>

#include "anigif/surface/ucAniGIF.h"

namespace anigif {

struct ucAniGIFPaletteInternals {
  static picture::PicturePtr ExportFramePicture(ucAniGIF& c, int32_t k) {
    return c.ExportFramePicture(k);
  }
};

}  // namespace anigif
