#pragma once
#include <cstdint>

#include "platform/base/safe_array.h"
#include "platform/picture/picture.h"

namespace anigif {

// Has the picture loader decode the first Count bytes of Bytes. No picture when
// the loader refuses them, when Count is below 1, or when Bytes holds fewer than
// Count bytes (nothing past the array is ever read).
// A frame being built is rendered once and dropped, so it need not keep its bytes.
picture::PicturePtr PictureFromBytes(const vb::ByteArray& Bytes, int32_t Count,
                                     picture::SourceCopy copy = picture::SourceCopy::Keep);

}  // namespace anigif
