#include "platform/base/page_release.h"

#include <sys/mman.h>
#include <unistd.h>

namespace vb {

size_t ReleaseWholePages(uint8_t* begin, size_t count) {
  if (begin == nullptr || count == 0) return 0;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
  const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + count) / page * page;
  if (to <= from) return 0;
  // Private anonymous pages: dropped now, zero-filled on the next touch.
  if (madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) return 0;
  return to - from;
}

}  // namespace vb
