// Giving back whole pages of a block that will not be read again: they leave
// the resident set, read as zero afterwards, and the partial pages at either
// end keep their bytes.
#include "platform/base/page_release.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vb {
namespace {

// How many of the pages inside [begin, begin + count) are resident.
size_t ResidentPages(uint8_t* begin, size_t count) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = reinterpret_cast<uintptr_t>(begin) / page * page;
  const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + count + page - 1) / page * page;
  std::vector<unsigned char> flags((to - from) / page);
  EXPECT_EQ(mincore(reinterpret_cast<void*>(from), to - from, flags.data()), 0);
  size_t n = 0;
  for (unsigned char f : flags) n += f & 1;
  return n;
}

TEST(ReleaseWholePages, WholePagesGoAndReadAsZeroThePartialOnesStay) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  struct Case {
    std::string name;
    size_t offset;  // where the released range starts in the block
    size_t count;
  };
  const Case cases[] = {
      {"from the start, many pages", 0, 40 * page + 123},
      {"from inside a page", 777, 20 * page},
      {"less than a page", 100, page / 2},
      {"nothing", 5 * page, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block(64 * page);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(1 + i % 251);
    uint8_t* begin = block.data() + c.offset;
    const size_t residentBefore = ResidentPages(begin, c.count);
    const size_t released = ReleaseWholePages(begin, c.count);

    const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t from = (start + page - 1) / page * page;
    const uintptr_t to = (start + c.count) / page * page;
    const size_t whole = to > from ? to - from : 0;
    EXPECT_EQ(released, whole);
    if (whole != 0) {
      EXPECT_EQ(ResidentPages(begin, c.count), residentBefore - whole / page);
    }
    for (size_t i = 0; i < block.size(); ++i) {
      const uintptr_t at = reinterpret_cast<uintptr_t>(block.data() + i);
      const bool gone = at >= from && at < to;
      ASSERT_EQ(block[i], gone ? 0 : static_cast<uint8_t>(1 + i % 251)) << i;
    }
  }
  EXPECT_EQ(ReleaseWholePages(nullptr, 100), 0u);
}

}  // namespace
}  // namespace vb
