#include "anigif/decode/dib_row_bytes.h"

#include <limits>

#include "platform/base/runtime_error.h"

namespace anigif {

int32_t DibRowBytes(uint8_t BitCount, int32_t Width) {
  // The sum is formed in 64 bits so that a width no scan line can have is the
  // overflow error rather than a wrapped, negative size.
  const int64_t bits = int64_t{BitCount} * Width + 31;
  if (bits > std::numeric_limits<int32_t>::max() || bits < std::numeric_limits<int32_t>::min()) {
    vb::RaiseOverflow();
  }
  return static_cast<int32_t>((bits & ~int64_t{31}) / 8);
}

}  // namespace anigif
