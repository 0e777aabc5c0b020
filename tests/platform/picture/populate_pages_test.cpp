// Pages made present ahead of writing keep what they hold, and decoding into
// fresh memory makes present only pages that the image's rows reach.
#include "platform/picture/populate_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/picture/gif_first_image.h"
#include "tests/support/gif_builder.h"

namespace {

// Read at run time, since the page size depends on the system.
const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// A fresh private mapping, none of its pages present yet.
class Mapping {
 public:
  explicit Mapping(size_t pages) : size_(pages * kPage) {
    // Anonymous memory gets its pages on first touch, so a page that is present later was touched
    // by the code under test or by the test itself.
    void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
  }
  ~Mapping() {
    if (base_ != nullptr) munmap(base_, size_);
  }
  // The destructor unmaps the block, so a copy would unmap it twice.
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  uint8_t* base() const { return base_; }
  // Gives one entry per page of the mapping. Needs a base that is not null, which the tests assert
  // first.
  std::vector<bool> Present() const {
    std::vector<unsigned char> v(size_ / kPage);
    EXPECT_EQ(mincore(base_, size_, v.data()), 0);
    return std::vector<bool>(v.begin(), v.end());  // the low bit says present
  }

 private:
  size_t size_;
  uint8_t* base_;
};

bool SystemPopulates() {
#ifdef MADV_POPULATE_WRITE
  // The macro only shows that the headers know the advice; the running kernel may still refuse it,
  // so one page is tried.
  Mapping probe(1);
  return probe.base() != nullptr && madvise(probe.base(), kPage, MADV_POPULATE_WRITE) == 0;
#else
  return false;
#endif
}

TEST(PopulateForWriting, MakesTheBlocksPagesPresentAndKeepsTheirBytes) {
  if (!SystemPopulates()) GTEST_SKIP() << "the system does not populate pages on advice";
  Mapping m(32);
  ASSERT_NE(m.base(), nullptr);
  uint8_t* b = m.base();
  // Filling pages 3 and 10 makes them present beforehand: one is the partly covered first page,
  // the other lies well inside the block. Both must keep their bytes, while page 5, not written,
  // must read as zero.
  for (size_t i = 0; i < kPage; ++i) {
    b[3 * kPage + i] = static_cast<uint8_t>(i * 7 + 1);
    b[10 * kPage + i] = static_cast<uint8_t>(i * 3 + 2);
  }
  // From inside page 3 to inside page 12.
  picture::PopulateForWriting(b + 3 * kPage + 100, 9 * kPage + 50);
  // The block starts at byte 100 of page 3 and ends at byte 149 of page 12 (100 + 50 - 1), so both
  // partly covered end pages count as well.
  const std::vector<bool> present = m.Present();
  for (size_t p = 0; p < present.size(); ++p) {
    EXPECT_EQ(present[p], p >= 3 && p <= 12) << "page " << p;
  }
  for (size_t i = 0; i < kPage; ++i) {
    ASSERT_EQ(b[3 * kPage + i], static_cast<uint8_t>(i * 7 + 1));
    ASSERT_EQ(b[10 * kPage + i], static_cast<uint8_t>(i * 3 + 2));
    ASSERT_EQ(b[5 * kPage + i], 0);
  }
}

TEST(DecodeFirstGifImageInto, MakesPresentOnlyPagesThatTheRowsReach) {
  if (!SystemPopulates()) GTEST_SKIP() << "the system does not populate pages on advice";
  constexpr int kW = 1000, kH = 20;
  testsupport::GifBuilder g;
  g.Header(kW, kH, testsupport::RampTable(4)).SolidImage(0, 0, kW, kH, 2).Trailer();
  const std::vector<uint8_t> gif = g.Bytes();
  const struct {
    const char* name;
    std::ptrdiff_t stride;  // gaps between rows shorter, then longer, than a page
  } cases[] = {{"rows close together", 3000}, {"rows pages apart", 3 * 4096 + kW}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mapping m(96);
    ASSERT_NE(m.base(), nullptr);
    // Bottom-up: the top row highest in memory, the bottom row at `low`.
    uint8_t* low = m.base() + 20 * kPage + 123;
    picture::IndexRows rows;
    // The last row in memory is the first of the image, hence the negative step. The 20 pages
    // below `low` and the pages above the top row must stay absent.
    rows.top = low + (kH - 1) * c.stride;
    rows.rowStep = -c.stride;
    rows.width = kW;
    rows.height = kH;
    const auto decoded = picture::DecodeFirstGifImageInto(gif.data(), gif.size(), rows);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->rows, kH);
    std::vector<bool> reached(96, false);
    for (int r = 0; r < kH; ++r) {
      const size_t from = static_cast<size_t>(low - m.base()) + static_cast<size_t>(r * c.stride);
      // A row can straddle a page boundary. With 4096-byte pages and a stride of 3000, the row at
      // r = 1 covers bytes 3123 to 4122 counted from page 20, so it reaches pages 20 and 21.
      for (size_t p = from / kPage; p <= (from + kW - 1) / kPage; ++p) reached[p] = true;
      // Reads only bytes of the rows, so it brings in no page that is not already marked as
      // reached.
      EXPECT_EQ(rows.top[-r * c.stride], 2);
    }
    const std::vector<bool> present = m.Present();
    for (size_t p = 0; p < present.size(); ++p) EXPECT_EQ(present[p], reached[p]) << "page " << p;
  }
}

}  // namespace
