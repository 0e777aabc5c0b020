#pragma once
// Byte access into the 1-based arrays the frame builders copy between.
#include <cstdint>

#include "platform/base/runtime_error.h"
#include "platform/base/safe_array.h"

namespace anigif {

// `count` bytes from 1-based position `pos` of a 1-based array, checked as the
// element accesses they stand for would be (the subscript error otherwise).
inline const uint8_t* BytesAt(const vb::ByteArray& a, int64_t pos, int64_t count) {
  const int64_t lower = a.HasStorage() ? a.LBound() : 1;
  const int64_t off = pos - lower;
  if (count < 0 || off < 0 || off + count > static_cast<int64_t>(a.size())) vb::RaiseSubscript();
  return a.data() + off;
}
inline uint8_t* BytesAt(vb::ByteArray& a, int64_t pos, int64_t count) {
  return const_cast<uint8_t*>(BytesAt(static_cast<const vb::ByteArray&>(a), pos, count));
}

}  // namespace anigif
