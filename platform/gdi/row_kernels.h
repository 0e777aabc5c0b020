#pragma once
// Fused kernels for unscaled, unmirrored blits: they read source pixels and
// combine them into the destination row directly, without a row of converted
// values in between. A source whose translation table has only two values (a
// mask table, a 1-bit bitmap) goes through eight-pixel bit patterns; a full
// palette through table lookups written as whole words; colour rows by words.
#include <cstdint>

#include "platform/gdi/pixel_convert.h"

namespace gdi {

class RowKernel {
 public:
  // Chooses a kernel for this source, destination and rop. translate is the
  // blit's translation table of an indexed source (unused for colour sources).
  // False where only the general path applies.
  bool Prepare(const BitmapObject& src, const BitmapObject& dst, Rop rop,
               const uint32_t* translate);
  // Combines count source pixels from column sx into the destination from column dx.
  void Run(const uint8_t* srcRow, int sx, uint8_t* dstRow, int dx, int count) const {
    run_(*this, srcRow, sx, dstRow, dx, count);
  }

  // How the eight-pixel patterns of a two-valued indexed source are found.
  enum class PatternSource : uint8_t { OneBit, Compare, BitTable };

  using RunFn = void (*)(const RowKernel&, const uint8_t*, int, uint8_t*, int, int);

  // Kernel state, read by the kernel functions.
  int srcBits = 0;
  int dstBits = 0;
  uint32_t translate[256] = {};
  // Two-valued sources: pattern bit 0 gives value a, bit 1 value b.
  uint32_t a = 0, b = 0;
  uint8_t bitOf[256] = {};  // 1 where an index gives b
  uint8_t compare[4] = {};  // the indexes giving b, for the compare source
  int compareCount = 0;
  uint64_t a24[3] = {}, ab24[3] = {};  // a's 24-byte run, and a ^ b's

 private:
  RunFn run_ = nullptr;
};

}  // namespace gdi
