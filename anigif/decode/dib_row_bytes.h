#pragma once
#include <cstdint>

namespace anigif {
// Bytes of one DIB scan line, rounded up to whole 32-bit words; raises the
// overflow error (6) when BitCount * Width + 31 does not fit in 32 bits.
int32_t DibRowBytes(uint8_t BitCount, int32_t Width);
}  // namespace anigif
