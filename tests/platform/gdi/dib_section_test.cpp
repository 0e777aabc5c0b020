// DIB sections: layout, refusal of bad or huge headers, row addressing, colour
// tables and header queries.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/gdi/dib_layout.h"
#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;
using gdi_test::Info;
using gdi_test::Obj;

// Checks DIB sections against their raw pixel memory, read through gdi::GetDibView, as well as
// against what the drawing and query calls report. Two parameterised suites take small case
// structs: one set must yield a bitmap with a given stride, the other must be refused. The
// remaining tests mostly build bitmaps through the Dib fixture and draw or query through its DC.
// Each test creates what it needs; only the refusal suite looks at library-wide state, comparing
// the live bitmap count before and after.
struct LayoutCase {
  int width, height, bits;
  size_t stride;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, RowsArePaddedToWholeWordsAndZeroFilled) {
  const LayoutCase c = GetParam();
  Dib dib(c.width, c.height, c.bits,
          c.bits <= 8 ? gdi_test::IndexTable() : std::vector<uint32_t>{});
  gdi::DibView view;
  ASSERT_TRUE(gdi::GetDibView(dib.bitmap(), &view));
  EXPECT_EQ(view.width, c.width);
  // A negative height asks for top-down rows, so -3 must come back as a height of 3 with topDown
  // set.
  EXPECT_EQ(view.height, std::abs(c.height));
  EXPECT_EQ(view.topDown, c.height < 0);
  EXPECT_EQ(view.bitCount, c.bits);
  EXPECT_EQ(view.stride, c.stride);
  EXPECT_EQ(gdi::DibStride(c.bits, c.width), c.stride);
  // The loop covers stride times height, so the padding bytes at the end of each row must be zero
  // as well as the pixels.
  for (size_t i = 0; i < view.stride * view.height; ++i) ASSERT_EQ(view.bits[i], 0) << i;
}

// Strides are rounded up to 4 bytes: 33 pixels of 1 bit need 33 bits, hence two words or 8 bytes;
// 5 pixels of 24 bits need 15 bytes, hence 16; 4 pixels of 24 bits fill 12 bytes exactly and get
// no padding.
INSTANTIATE_TEST_SUITE_P(Cases, Layout,
                         ::testing::Values(LayoutCase{1, 1, 1, 4}, LayoutCase{33, 2, 1, 8},
                                           LayoutCase{5, 3, 8, 8}, LayoutCase{8, -3, 8, 8},
                                           LayoutCase{5, 2, 24, 16}, LayoutCase{4, -2, 24, 12},
                                           LayoutCase{3, 2, 32, 12}));

struct RefusedCase {
  const char* why;
  int width, height, bits;
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, ReturnsNoBitmapAndNoBits) {
  const RefusedCase c = GetParam();
  // Taken before the call so that a bitmap registered and then abandoned on a refusal path would
  // show as a higher count at the end.
  const gdi::LiveCounts before = gdi::GetLiveCounts();
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  const gdi::BITMAPINFO info = Info(c.width, c.height, c.bits);
  // Starts as a non-null value that is never dereferenced; finding null afterwards proves that the
  // refusal itself cleared the output pointer.
  void* bits = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
      << c.why;
  EXPECT_EQ(bits, nullptr);
  gdi::DeleteDC(dc);
  EXPECT_EQ(gdi::GetLiveCounts().bitmaps, before.bitmaps);
}

// The budget cases take 32768 x 8193 = 268468224 bytes, one row above 256 MiB. INT_MAX pixels of
// 32 bits overflow a 32-bit bit count, and INT_MIN has no positive counterpart in int, so the
// height cannot simply be negated before it is checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(RefusedCase{"zero width", 0, 10, 8}, RefusedCase{"negative width", -5, 10, 8},
                      RefusedCase{"zero height", 10, 0, 24}, RefusedCase{"16 bits", 10, 10, 16},
                      RefusedCase{"4 bits", 10, 10, 4}, RefusedCase{"0 bits", 10, 10, 0},
                      // 32 KiB rows x 8193 rows: just over the budget.
                      RefusedCase{"over budget", 8192, 8193, 32},
                      RefusedCase{"over budget top-down", 8192, -8193, 32},
                      RefusedCase{"row size overflow", INT_MAX, 1, 32},
                      RefusedCase{"most negative height", 1, INT_MIN, 8},
                      RefusedCase{"huge both", INT_MAX, INT_MAX, 24}));

TEST(CreateDIBSection, RefusesBadArguments) {
  const gdi::BITMAPINFO good = Info(4, 4, 8);
  void* bits = nullptr;
  // Its address serves as a non-null handle that no gdi call ever returned, so the library has to
  // reject it by lookup and not just by a null test.
  int notAnObject = 0;
  EXPECT_EQ(gdi::CreateDIBSection(reinterpret_cast<gdi::HDC>(&notAnObject), &good,
                                  gdi::DIB_RGB_COLORS, &bits, nullptr, 0),
            nullptr);
  EXPECT_EQ(gdi::CreateDIBSection(nullptr, nullptr, gdi::DIB_RGB_COLORS, &bits, nullptr, 0),
            nullptr);
  // Copied from the valid header with a single field changed, so the refusal can only come from
  // the compression value.
  gdi::BITMAPINFO compressed = good;
  compressed.bmiHeader.biCompression = 1;
  EXPECT_EQ(gdi::CreateDIBSection(nullptr, &compressed, gdi::DIB_RGB_COLORS, &bits, nullptr, 0),
            nullptr);
  EXPECT_EQ(gdi::CreateDIBSection(nullptr, &good, 1, &bits, nullptr, 0), nullptr);
  // A null DC is allowed: the DIB section does not depend on it.
  gdi::HBITMAP b = gdi::CreateDIBSection(nullptr, &good, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(bits, nullptr);
  EXPECT_TRUE(gdi::DeleteObject(Obj(b)));
}

// Bottom-up DIBs keep the picture's bottom row first in memory; top-down ones the top row.
TEST(RowAddressing, BottomUpAndTopDown) {
  for (int height : {3, -3}) {
    Dib src(2, height, 32);
    gdi::DibView view;
    ASSERT_TRUE(gdi::GetDibView(src.bitmap(), &view));
    for (int memoryRow = 0; memoryRow < 3; ++memoryRow) {
      auto* row = reinterpret_cast<uint32_t*>(view.bits + memoryRow * view.stride);
      // Both pixels of a row carry its memory position, 0x100 to 0x102, which lets later reads
      // tell which memory row they came from.
      row[0] = row[1] = 0x100 + memoryRow;
    }
    Dib top(2, 1, 32);
    ASSERT_TRUE(gdi::BitBlt(top.dc(), 0, 0, 2, 1, src.dc(), 0, 0, gdi::SRCCOPY));
    // Row 0 of the picture is memory row 2 when the source is bottom-up, giving 0x102, and memory
    // row 0 when it is top-down, giving 0x100.
    EXPECT_EQ(top.Get(0, 0), height > 0 ? 0x102u : 0x100u) << height;

    // Into a target of the other orientation the picture stays upright.
    Dib other(2, -height, 32);
    ASSERT_TRUE(gdi::BitBlt(other.dc(), 0, 0, 2, 3, src.dc(), 0, 0, gdi::SRCCOPY));
    for (int y = 0; y < 3; ++y) EXPECT_EQ(other.Get(1, y), src.Get(1, y));
    gdi::DibView otherView;
    gdi::GetDibView(other.bitmap(), &otherView);
    // Opposite orientations: the first memory row of one is the last of the other.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(otherView.bits)[0], 0x102u);
  }
}

// A large DIB (a logo's canvas) costs no page until it is first painted, and
// says so to a writer that would otherwise make its pages present one by one;
// a small one comes from the heap, already present.
TEST(PixelMemory, LargeDibsArriveAsPagesNotYetPresentSmallOnesFromTheHeap) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // The sizes bracket the switch from heap to mapping: 600 x 712 x 8 bits is 427200 bytes and
  // stays on the heap, while 1024 x 512 x 8 bits is 524288 bytes and is mapped.
  const struct {
    int width, height, bits;
    bool mapped;
  } cases[] = {
      {599, 464, 24, true}, {1024, 512, 8, true}, {64, 64, 32, false}, {600, 712, 8, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bits);
    Dib dib(c.width, c.height, c.bits,
            c.bits <= 8 ? gdi_test::IndexTable() : std::vector<uint32_t>{});
    gdi::DibView view;
    ASSERT_TRUE(gdi::GetDibView(dib.bitmap(), &view));
    EXPECT_EQ(view.pagesOnFirstWrite, c.mapped);
    if (!c.mapped) continue;
    const size_t bytes = view.stride * static_cast<size_t>(view.height);
    // mincore accepts only a page-aligned address, so the start is rounded down to its page and
    // the span grows by the same amount to still reach the last pixel byte.
    const auto first = reinterpret_cast<uintptr_t>(view.bits) / page * page;
    const size_t span = reinterpret_cast<uintptr_t>(view.bits) + bytes - first;
    // One status byte per page, rounded up so that a partly used last page is counted. Nothing may
    // read or write the pixels before the query, since that could make pages present.
    std::vector<unsigned char> present((span + page - 1) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(first), span, present.data()), 0);
    // Only the lowest bit of each status byte tells whether the page is resident; the others carry
    // no defined meaning here.
    for (size_t p = 0; p < present.size(); ++p) ASSERT_EQ(present[p] & 1, 0) << "page " << p;
  }
}

TEST(ColourTable, FromCreationThenSetAndGetOnTheSelectedDib) {
  // biClrUsed 3: three entries; 0 would mean all 2^bits.
  Dib small(2, 2, 8, {0x010203, 0x040506, 0x070809});
  gdi::RGBQUAD table[256] = {};
  EXPECT_EQ(gdi::GetDIBColorTable(small.dc(), 0, 256, table), 3u);
  EXPECT_EQ(table[1].rgbRed, 0x04);
  EXPECT_EQ(table[1].rgbGreen, 0x05);
  EXPECT_EQ(table[1].rgbBlue, 0x06);
  const gdi::RGBQUAD red[2] = {gdi_test::Quad(0xFF0000), gdi_test::Quad(0xFF0000)};
  // Starting at entry 2 of a three-entry table leaves room for one of the two colours. Starting at
  // 3 is already past the end and sets nothing.
  EXPECT_EQ(gdi::SetDIBColorTable(small.dc(), 2, 2, red), 1u) << "clamped to the table";
  EXPECT_EQ(gdi::SetDIBColorTable(small.dc(), 3, 1, red), 0u);
  // Entries 1 and 2 are copied to the front of the output, so table[1] now holds entry 2, the one
  // just set to red.
  EXPECT_EQ(gdi::GetDIBColorTable(small.dc(), 1, 5, table), 2u);
  EXPECT_EQ(table[1].rgbRed, 0xFF);

  Dib full(2, 2, 1);  // biClrUsed 0: 2 entries
  EXPECT_EQ(gdi::GetDIBColorTable(full.dc(), 0, 256, table), 2u);
  Dib colour(2, 2, 24);
  EXPECT_EQ(gdi::GetDIBColorTable(colour.dc(), 0, 256, table), 0u);
  EXPECT_EQ(gdi::SetDIBColorTable(colour.dc(), 0, 1, red), 0u);

  gdi::HDC empty = gdi::CreateCompatibleDC(nullptr);  // only the stock bitmap
  EXPECT_EQ(gdi::SetDIBColorTable(empty, 0, 1, red), 0u);
  gdi::DeleteDC(empty);
}

TEST(GetDIBits, HeaderQueryAndScanLines) {
  Dib strip(30, 5, 8, gdi_test::IndexTable());
  // The largest index is 29 + 40 * 4 = 189, which fits in 8 bits, and rows 40 apart never share a
  // value, so a wrong row or column is noticed.
  strip.Paint([](int x, int y) { return static_cast<uint32_t>(x + 40 * y); });
  gdi::BITMAPINFO info{};
  // A zero bit count together with a null bits pointer asks for the header to be filled in, not
  // for pixels.
  info.bmiHeader.biBitCount = 0;
  ASSERT_NE(gdi::GetDIBits(strip.dc(), strip.bitmap(), 0, 0, nullptr, &info, gdi::DIB_RGB_COLORS),
            0);
  EXPECT_EQ(info.bmiHeader.biSize, 40u);
  EXPECT_EQ(info.bmiHeader.biWidth, 30);
  EXPECT_EQ(info.bmiHeader.biHeight, 5);
  EXPECT_EQ(info.bmiHeader.biPlanes, 1);
  EXPECT_EQ(info.bmiHeader.biBitCount, 8);
  EXPECT_EQ(info.bmiHeader.biSizeImage, 32u * 5u);

  // Two lines from line 1 (counted from the bottom), as 32-bit colours.
  gdi::BITMAPINFO want = Info(30, 5, 32);
  std::vector<uint32_t> out(30 * 2, 0xDEADBEEF);
  EXPECT_EQ(
      gdi::GetDIBits(strip.dc(), strip.bitmap(), 1, 2, out.data(), &want, gdi::DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[0], strip.Get(0, 3));  // line 1 = second row from the bottom
  EXPECT_EQ(out[30 + 7], strip.Get(7, 2));
  // Same depth: raw indexes; lines past the end are not copied.
  gdi::BITMAPINFO raw = Info(30, 5, 8);
  std::vector<uint8_t> indexes(32 * 5, 0xEE);
  EXPECT_EQ(
      gdi::GetDIBits(strip.dc(), strip.bitmap(), 3, 9, indexes.data(), &raw, gdi::DIB_RGB_COLORS),
      2);
  EXPECT_EQ(indexes[5], strip.Get(5, 1));
  EXPECT_EQ(indexes[2 * 32], 0xEE);

  int notAnObject = 0;
  EXPECT_EQ(gdi::GetDIBits(strip.dc(), reinterpret_cast<gdi::HBITMAP>(&notAnObject), 0, 0, nullptr,
                           &info, gdi::DIB_RGB_COLORS),
            0);
}

}  // namespace
