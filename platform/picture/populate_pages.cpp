#include "platform/picture/populate_pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace picture {

namespace {

// Fewer pages than this fault in about as fast as the call takes.
constexpr size_t kMinPages = 4;

size_t PageSize() {
  static const size_t size = [] {
    const long s = sysconf(_SC_PAGESIZE);
    return s > 0 ? static_cast<size_t>(s) : size_t{4096};
  }();
  return size;
}

}  // namespace

void PopulateForWriting(uint8_t* begin, size_t count) {
#ifdef MADV_POPULATE_WRITE
  if (begin == nullptr || count == 0) return;
  const size_t page = PageSize();
  const auto first = reinterpret_cast<uintptr_t>(begin) & ~(uintptr_t{page} - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(begin) + count;
  const uintptr_t last = (end + page - 1) & ~(uintptr_t{page} - 1);
  if (last - first < kMinPages * page) return;
  // A kernel without the advice refuses it: the pages then fault in as written.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)count;
#endif
}

}  // namespace picture
