// PLACEHOLDER: replaced by frame export.
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
picture::PicturePtr ucAniGIF::ExportFramePicture(int32_t) { return nullptr; }
}  // namespace anigif
