// Damaged image data whose damage giflib does not report: a code that no LZW
// table holds yet. giflib decodes on past it, without an error, with pixels the
// data never held. The loader reports only the rows that the data holds whole,
// as it does for data that is cut off or ends early.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/gif_first_image.h"
#include "tests/support/gif_builder.h"
#include "tests/support/giflib_decode.h"

namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;

constexpr int kW = 10;
constexpr int kH = 12;
// 2^4 - 3 literals between clear codes: most pixels are not the first after a clear.
constexpr int kMinCodeSize = 4;
constexpr size_t kIntact = kW * kH;  // no bad code

uint8_t PatternAt(int x, int y) {
  return static_cast<uint8_t>(1 + (x + 3 * y) % 15);
}

struct Case {
  std::string name;
  bool interlaced;
  size_t badAt;      // the pixel, in the order the data stores them, whose code is bad
  bool giflibFails;  // giflib reports this damage itself (a bad code right after a clear)
};

// The rows from the top that the data holds whole: of an interlaced image,
// those above the first row that does not arrive whole.
int RowsHeldWhole(const Case& c) {
  const int stored = static_cast<int>(std::min(c.badAt, kIntact) / kW);
  return testsupport::RowsArrivedFromTop(stored, kH, c.interlaced);
}

std::vector<uint8_t> Gif(const Case& c) {
  std::vector<uint8_t> stored;
  for (const int y : testsupport::StoredRowOrder(kH, c.interlaced))
    for (int x = 0; x < kW; ++x) stored.push_back(PatternAt(x, y));
  ImageSpec image;
  image.width = kW;
  image.height = kH;
  image.interlaced = c.interlaced;
  image.minCodeSize = kMinCodeSize;
  image.rawData = testsupport::LzwEncodeWithBadCode(stored, kMinCodeSize, c.badAt);
  GifBuilder g;
  g.Header(kW, kH, testsupport::RampTable(16)).Image(image).Trailer();
  return g.Bytes();
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"intact", false, kIntact, false},
      {"bad code inside row 3", false, 3 * kW + 5, false},
      {"bad code at the first pixel of row 4", false, 4 * kW, false},
      {"bad code inside the first row", false, 7, false},
      {"bad code at the last pixel", false, kIntact - 1, false},
      {"bad code right after a clear code, in row 2", false, 2 * 13, true},
      {"interlaced, intact", true, kIntact, false},
      // Stored rows 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9, 11.
      {"interlaced, bad code in the last pass (row 7)", true, 9 * kW + 4, false},
      {"interlaced, bad code in the first pass (row 8)", true, 1 * kW + 2, false},
      {"interlaced, bad code in the third pass (row 6)", true, 4 * kW + 3, false},
  };
  return cases;
}

TEST(UndecodedRows, GiflibDecodesOnPastABadCodeWithPixelsTheDataNeverHeld) {
  // The premise: what giflib makes of the fixtures, read whole with DGifSlurp.
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::optional<testsupport::DecodedImage> slurped = testsupport::DecodeWithGiflib(Gif(c));
    if (c.giflibFails) {
      EXPECT_FALSE(slurped.has_value());
      continue;
    }
    ASSERT_TRUE(slurped.has_value());
    int differing = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        differing += slurped->indexes[static_cast<size_t>(y * kW + x)] != PatternAt(x, y);
    EXPECT_EQ(differing == 0, c.badAt == kIntact) << differing;
  }
}

TEST(UndecodedRows, OnlyRowsTheDataHoldsWholeAreReported) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = Gif(c);
    const int want = RowsHeldWhole(c);

    const std::optional<picture::GifFirstImage> image =
        picture::DecodeFirstGifImage(bytes.data(), bytes.size());
    // No row at all is no picture.
    ASSERT_EQ(image.has_value(), want > 0);
    if (image) {
      EXPECT_EQ(image->decodedRows, want);
      for (int y = 0; y < image->decodedRows; ++y)
        for (int x = 0; x < kW; ++x)
          EXPECT_EQ(image->indexes[static_cast<size_t>(y * kW + x)], PatternAt(x, y))
              << x << "," << y;
    }

    // Straight into rows of a bottom-up target, as the frame strip is written.
    std::vector<uint8_t> target(kW * kH, 0xEE);
    picture::IndexRows rows;
    rows.top = target.data() + size_t{kW} * (kH - 1);
    rows.rowStep = -kW;
    rows.width = kW;
    rows.height = kH;
    const std::optional<picture::DecodedIndexes> into =
        picture::DecodeFirstGifImageInto(bytes.data(), bytes.size(), rows);
    ASSERT_EQ(into.has_value(), want > 0);
    if (into) {
      EXPECT_EQ(into->rows, want);
      for (int y = 0; y < into->rows; ++y)
        for (int x = 0; x < kW; ++x) EXPECT_EQ(rows.top[y * rows.rowStep + x], PatternAt(x, y));
    }
  }
}

}  // namespace
