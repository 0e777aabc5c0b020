/*
 * Checks Count against the array's size before the loader gets a bare pointer and length, which
 * carry no array bounds.
 */
#include "anigif/decode/picture_from_bytes.h"

namespace anigif {

picture::PicturePtr PictureFromBytes(const vb::ByteArray& Bytes, int32_t Count,
                                     picture::SourceCopy copy) {
  if (Count < 1 || !Bytes.HasStorage() || static_cast<size_t>(Count) > Bytes.size()) {
    return nullptr;
  }
  return picture::LoadPicture(Bytes.data(), static_cast<size_t>(Count), copy);
}

}  // namespace anigif
