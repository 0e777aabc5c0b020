// The see-through derivation: coverage and premultiplied colour from a painting
// over black and one over white, checked against the real control painting
// with its mask-and-colour composition on a headless surface.
#include "platform/gtk/see_through.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/user/virtual_clock_loop.h"
#include "tests/support/gif_builder.h"

namespace gtkhost {
namespace {

using testsupport::Rgb;

// What shows through a channel is its value over white minus its value over black. The largest
// such difference, taken from 255, is the coverage in the top byte; the colour below it is the
// painting over black, with no channel above the coverage.
TEST(SeeThroughPixel, CoverageComesFromTheDifferenceOfTheTwoPaintings) {
  struct Case {
    const char* what;
    uint32_t overBlack, overWhite, expected;
  };
  // For the 40% red edge each channel differs by 0x99 = 153, so the coverage is 255 - 153 = 102 =
  // 0x66. Where channels disagree, 0xF0 - 0x10 = 224 is the largest difference and leaves 31 =
  // 0x1F; green 0x20 and blue 0x30 are then held to 0x1F. In the last row the difference is -16,
  // which counts as nothing showing through.
  const Case cases[] = {
      {"left as it was", 0x000000, 0xFFFFFF, 0x00000000},
      {"covered by a colour", 0x3366CC, 0x3366CC, 0xFF3366CC},
      {"covered by black", 0x000000, 0x000000, 0xFF000000},
      {"covered by white", 0xFFFFFF, 0xFFFFFF, 0xFFFFFFFF},
      {"the byte above the colour is no part of it", 0xAA3366CC, 0x553366CC, 0xFF3366CC},
      {"a grey edge: 40% coverage of red", 0x660000, 0xFF9999, 0x66660000},
      {"a grey edge: 60% coverage of white", 0x999999, 0xFFFFFF, 0x99999999},
      {"channels that disagree take the smallest coverage, colour held to it", 0x102030, 0xF0E0D0,
       0x1F101F1F},
      {"an OR of two halves shows no sum: the mask's half counts", 0x800000, 0x808080, 0x7F7F0000},
      {"darker over white than over black counts as covered", 0x808080, 0x707070, 0xFF808080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SeeThroughPixel(c.overBlack, c.overWhite), c.expected);
  }
}

TEST(SeeThroughPixel, LaidOverBlackAndWhiteGivesBothPaintingsBack) {
  // Every pair a composition of one colour at one coverage can give, with the
  // coverage the same in each channel.
  for (int alpha = 0; alpha <= 255; alpha += 5) {
    for (uint32_t colour : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu, 0x123456u}) {
      uint32_t overBlack = 0;
      for (int shift : {16, 8, 0}) {
        const int c = static_cast<int>((colour >> shift) & 0xFF);
        // Rounds to the nearest value. With alpha 100 and a channel of 0x34 = 52, (5200 + 127) /
        // 255 gives 20. The result cannot exceed alpha, even for a channel of 255.
        overBlack |= static_cast<uint32_t>((c * alpha + 127) / 255) << shift;
      }
      const int uncovered = 255 - alpha;
      uint32_t overWhite = 0;
      for (int shift : {16, 8, 0}) {
        // As the value over black is at most alpha, adding 255 - alpha stays within a byte and
        // cannot carry into the next channel. With alpha 100, 20 becomes 20 + 155 = 175.
        overWhite |= static_cast<uint32_t>(((overBlack >> shift) & 0xFF) + uncovered) << shift;
      }
      SCOPED_TRACE(testing::Message() << "alpha " << alpha << " colour " << std::hex << colour);
      const uint32_t p = SeeThroughPixel(overBlack, overWhite);
      EXPECT_EQ(static_cast<int>(p >> 24), alpha);
      EXPECT_EQ(OverOpaque(p, 0x000000), overBlack);
      EXPECT_EQ(OverOpaque(p, 0xFFFFFF), overWhite);
    }
  }
}

TEST(SeeThroughPixel, DerivesWholeRowsWithTheirStrides) {
  // Two rows of three pixels, inputs with a padded stride, output with another.
  constexpr size_t kIn = 16, kOut = 20;
  // The fourth word of each row is padding: 16 bytes of stride hold three pixels of four bytes. It
  // carries a value of its own, so taking it for a pixel would leave a trace in the output.
  const uint32_t black[2][4] = {{0x000000, 0x112233, 0x660000, 0xDEAD}, {0x0000FF, 0, 0, 0xBEEF}};
  const uint32_t white[2][4] = {{0xFFFFFF, 0x112233, 0xFF9999, 0xDEAD},
                                {0x0000FF, 0xFFFFFF, 0x000000, 0xBEEF}};
  // The fill marks bytes that were not written. An output row has 12 bytes of pixels and 8 of
  // padding, so byte 12 is the first one that must keep the mark.
  std::vector<uint8_t> out(kOut * 2, 0xEE);
  DeriveSeeThrough(reinterpret_cast<const uint8_t*>(black), reinterpret_cast<const uint8_t*>(white),
                   kIn, 3, 2, out.data(), kOut);
  auto at = [&](int x, int y) {
    uint32_t p;
    // Copying the bytes reads a pixel from the byte buffer without aliasing it as another type.
    std::memcpy(&p, out.data() + size_t(y) * kOut + size_t(x) * 4, 4);
    return p;
  };
  EXPECT_EQ(at(0, 0), 0x00000000u);
  EXPECT_EQ(at(1, 0), 0xFF112233u);
  EXPECT_EQ(at(2, 0), 0x66660000u);
  EXPECT_EQ(at(0, 1), 0xFF0000FFu);
  EXPECT_EQ(at(1, 1), 0x00000000u);
  EXPECT_EQ(at(2, 1), 0xFF000000u);
  EXPECT_EQ(out[12], 0xEE) << "the padding of a row is left alone";
  EXPECT_EQ(out[kOut + 12], 0xEE);
}

TEST(SeeThroughPixel, ReportsTheAreaItChanged) {
  constexpr int kW = 5, kH = 4;
  constexpr size_t kStride = kW * 4;
  std::vector<uint32_t> black(kW * kH, 0x000000), white(kW * kH, 0xFFFFFF);
  // This buffer is not reset between the steps: each derivation compares with the result of the
  // one before, so the steps depend on their order.
  std::vector<uint8_t> out(kStride * kH, 0);  // all transparent already
  auto derive = [&] {
    return DeriveSeeThrough(reinterpret_cast<const uint8_t*>(black.data()),
                            reinterpret_cast<const uint8_t*>(white.data()), kStride, kW, kH,
                            out.data(), kStride);
  };
  struct Step {
    const char* what;
    std::vector<std::pair<int, uint32_t>> covered;  // pixel index and its colour
    ChangedArea expected;
  };
  // Index 7 in rows of five is x 2, y 1. In the fourth step that pixel goes clear while index 19,
  // at x 4, y 3, becomes covered. The box around both runs from 2 to 4 across and from 1 to 3
  // down, hence {2, 1, 3, 3}.
  const Step steps[] = {
      {"nothing painted on a transparent surface", {}, {0, 0, 0, 0}},
      {"one pixel covered", {{7, 0x123456}}, {2, 1, 1, 1}},
      {"the same again", {{7, 0x123456}}, {0, 0, 0, 0}},
      {"one pixel on, one off, rows apart", {{3 * kW + 4, 0xFF0000}}, {2, 1, 3, 3}},
      {"a colour changes in place", {{3 * kW + 4, 0x00FF00}}, {4, 3, 1, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Black over black and white over white is an untouched surface, so a pixel the step does not
    // list becomes transparent again.
    std::fill(black.begin(), black.end(), 0x000000);
    std::fill(white.begin(), white.end(), 0xFFFFFF);
    // The same colour in both paintings means full coverage.
    for (const auto& [i, colour] : step.covered) black[size_t(i)] = white[size_t(i)] = colour;
    const ChangedArea got = derive();
    EXPECT_EQ((std::vector<int>{got.x, got.y, got.width, got.height}),
              (std::vector<int>{step.expected.x, step.expected.y, step.expected.width,
                                step.expected.height}));
    EXPECT_EQ(got.empty(), step.expected.width == 0);
  }
}

// Whole images of mixed pixels (covered, left as they were, partial, with
// stray X bytes) over a previous result that partly matches: every pixel is
// what the pixel function gives, and the reported area is exactly the box of
// the pixels that changed, at widths on and off a multiple of four.
TEST(SeeThroughPixel, WholeImagesAgreeWithThePixelFunction) {
  // The fixed seed makes a failing round repeat exactly.
  std::mt19937 rng(11);
  // 37 leaves one pixel after its groups of four, 8 leaves none, and 3 is narrower than a single
  // group.
  for (const auto& [width, height] : {std::pair{37, 9}, std::pair{8, 5}, std::pair{3, 7}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    // Input and output rows are padded by different amounts, so using one stride for the other
    // would shift the rows.
    const size_t in = size_t(width) * 4 + 8, outStride = size_t(width) * 4 + 4;
    std::vector<uint8_t> black(in * height), white(in * height), out(outStride * height);
    for (int round = 0; round < 40; ++round) {
      std::vector<uint32_t> expected(size_t(width) * height);
      // Taken before the derivation overwrites the output in place; the expected box is measured
      // against this copy. The output itself carries over from round to round.
      std::vector<uint8_t> before = out;
      // The box starts inside out, so the first changed pixel sets all four sides. A right side
      // still at -1 after the scan means that nothing changed.
      int left = width, right = -1, top = height, bottom = -1;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const uint32_t colour = rng() & 0xFFFFFF, stray = rng() & 0xFF000000u;
          uint32_t b = 0, w = 0xFFFFFF;  // left as it was
          // Every fourth round draws from 64 values, of which four paint something, so its pixels
          // are mostly left as they were. The other rounds paint about four pixels in six.
          switch (rng() % (round % 4 == 0 ? 64 : 6)) {
            case 0:
              b = w = colour;  // covered
              break;
            case 1:
              b = colour & 0x7F7F7F;  // partial
              // An OR can only add bits, so no channel is darker over white than over black,
              // though the three differences may disagree.
              w = b | (rng() & 0xFFFFFF);
              break;
            case 2:
              // Independent draws also give pixels that are darker over white than over black.
              b = rng() & 0xFFFFFF;  // anything
              w = rng() & 0xFFFFFF;
              break;
            case 3:
              w = rng() & 0xFFFFFF;  // black at a partial edge
              break;
            default:
              break;
          }
          b |= stray;
          // The two top bytes are drawn separately, so a derivation that let them into the colour
          // or the coverage would differ from one that masks them.
          w |= rng() & 0xFF000000u;
          std::memcpy(&black[size_t(y) * in + size_t(x) * 4], &b, 4);
          std::memcpy(&white[size_t(y) * in + size_t(x) * 4], &w, 4);
          const uint32_t p = SeeThroughPixel(b, w);
          expected[size_t(y) * width + x] = p;
          uint32_t old;
          std::memcpy(&old, &before[size_t(y) * outStride + size_t(x) * 4], 4);
          // A pixel that was recomputed to the same value must not widen the reported area.
          if (old == p) continue;
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
      const ChangedArea got =
          DeriveSeeThrough(black.data(), white.data(), in, width, height, out.data(), outStride);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          uint32_t p;
          std::memcpy(&p, &out[size_t(y) * outStride + size_t(x) * 4], 4);
          ASSERT_EQ(p, expected[size_t(y) * width + x])
              << "round " << round << " at " << x << "," << y;
        }
      }
      const ChangedArea want =
          right < 0 ? ChangedArea{} : ChangedArea{left, top, right - left + 1, bottom - top + 1};
      ASSERT_EQ((std::vector<int>{got.x, got.y, got.width, got.height}),
                (std::vector<int>{want.x, want.y, want.width, want.height}))
          << "round " << round;
    }
  }
}

// The real control on a headless surface, painted over any erase colour.
class ControlPaintings : public ::testing::Test {
 protected:
  // A picture of `side` x `side` on a transparent field (index 3): a red disc,
  // a green bar and a white dot. Kept apart, every edge mixes one colour with
  // the field; touching, the disc and the bar meet the field together.
  static std::vector<uint8_t> Gif(int side, bool touching) {
    const std::vector<Rgb> table = {{255, 0, 0}, {0, 255, 0}, {255, 255, 255}, {0, 0, 0}};
    testsupport::ImageSpec image;
    image.width = image.height = side;
    image.pixels.assign(size_t(side) * side, 3);
    // For a side of 40 kept apart, the disc covers rows 3 to 23 and the bar starts at row 35.
    // Touching, the disc covers rows 7 to 33 and the bar starts at row 32, so they overlap.
    const int cx = side / 2, cy = touching ? side / 2 : side / 3;
    const int r = touching ? side / 3 : side / 4;
    const int barTop = side - (touching ? side / 5 : side / 8);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        uint8_t& p = image.pixels[size_t(y) * side + x];
        // Later shapes win: the bar is drawn over the disc, and the dot over whatever is there.
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) p = 0;
        if (y >= barTop && x >= side / 6) p = 1;
        if (x == side / 8 && y == side / 8) p = 2;
      }
    }
    testsupport::GifBuilder b;
    b.Header(static_cast<uint16_t>(side), static_cast<uint16_t>(side), table);
    b.Control(1, 10, 3).Image(image);
    return b.Trailer().Bytes();
  }

  void Make(int width, int height, int32_t stretch, int gifSide, bool touching = true) {
    control_.reset();  // before the host it is attached to
    host_ = std::make_unique<headless::HeadlessHost>(loop_, width, height);
    control_ = std::make_unique<anigif::ucAniGIF>(*host_, nullptr);
    control_->Stretch(stretch);
    const std::vector<uint8_t> gif = Gif(gifSide, touching);
    vb::ByteArray bytes = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
    ASSERT_TRUE(control_->LoadAnimatedGIF_Array(bytes));
    loop_.Advance(100);
  }

  // The surface after a paint over the erase colour (0x00RRGGBB).
  std::vector<uint32_t> PaintOver(uint32_t rgb) {
    // The back colour has red in its low byte, so red and blue change places: 0x3366CC is passed
    // as 0xCC6633.
    host_->SetBackColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    host_->Paint();
    std::vector<uint32_t> out;
    for (int y = 0; y < host_->height(); ++y) {
      for (int x = 0; x < host_->width(); ++x) out.push_back(host_->PixelAt(x, y) & 0xFFFFFF);
    }
    return out;
  }

  void TearDown() override { control_.reset(); }

  // The order matters for destruction, which runs backwards: the control goes before its host, and
  // the host before the loop it was given.
  user::VirtualClockLoop loop_;
  std::unique_ptr<headless::HeadlessHost> host_;
  std::unique_ptr<anigif::ucAniGIF> control_;
};

TEST_F(ControlPaintings, MaskAndColourCompositionIsExactOverAnyBackground) {
  // The picture and the client are both 24 pixels wide and high, so no scaling mixes colours at
  // the edges.
  Make(24, 24, 0, 24);
  const std::vector<uint32_t> black = PaintOver(0x000000), white = PaintOver(0xFFFFFF);
  int covered = 0, clear = 0;
  for (uint32_t background : {0x3366CCu, 0x808080u, 0xFF00FFu, 0x010203u}) {
    const std::vector<uint32_t> real = PaintOver(background);
    for (size_t i = 0; i < real.size(); ++i) {
      const uint32_t p = SeeThroughPixel(black[i], white[i]);
      // The pixel was derived from black and white alone; laying it over a third colour must match
      // what the control really paints there.
      ASSERT_EQ(OverOpaque(p, background), real[i])
          << "pixel " << i % 24 << "," << i / 24 << " over " << std::hex << background;
      const uint32_t alpha = p >> 24;
      ASSERT_TRUE(alpha == 0 || alpha == 255) << "a two-colour mask leaves no partial coverage";
      (alpha == 255 ? covered : clear)++;
    }
  }
  // Without pixels of both kinds the comparison could pass on a blank or a completely filled
  // surface.
  EXPECT_GT(covered, 0);
  EXPECT_GT(clear, 0);
}

TEST_F(ControlPaintings, HalftoneEdgesComeBackOverBlackAndWhite) {
  struct Case {
    const char* what;
    int width, height, gifSide;
    bool touching;
  };
  for (const Case& c :
       {Case{"shrunk to 40%", 16, 16, 40, false}, Case{"grown to 250%", 40, 40, 16, false},
        Case{"squeezed unevenly", 21, 13, 30, false},
        Case{"two colours at one edge, shrunk", 16, 16, 40, true},
        Case{"two colours at one edge, grown", 40, 40, 16, true}}) {
    SCOPED_TRACE(c.what);
    // Client and picture sizes differ, so this stretch has to blend pixels: 16 from 40 is 40%, 40
    // from 16 is 250%, and 21 x 13 from 30 uses another ratio for each axis.
    Make(c.width, c.height, 2, c.gifSide, c.touching);
    const std::vector<uint32_t> black = PaintOver(0x000000), white = PaintOver(0xFFFFFF);
    int agreeingEdges = 0;
    for (size_t i = 0; i < black.size(); ++i) {
      SCOPED_TRACE(testing::Message()
                   << "pixel " << i % size_t(c.width) << "," << i / size_t(c.width) << std::hex
                   << " black " << black[i] << " white " << white[i]);
      const uint32_t p = SeeThroughPixel(black[i], white[i]);
      const uint32_t alpha = p >> 24;
      const uint32_t overBlack = OverOpaque(p, 0x000000), overWhite = OverOpaque(p, 0xFFFFFF);
      std::vector<uint32_t> uncovered;
      for (int shift : {16, 8, 0}) {
        // What shows through in each channel. When all three agree there is one coverage that
        // explains both paintings, and both must come back exactly.
        uncovered.push_back(((white[i] >> shift) & 0xFF) - ((black[i] >> shift) & 0xFF));
      }
      const bool agree = uncovered[0] == uncovered[1] && uncovered[1] == uncovered[2];
      if (agree) {
        ASSERT_EQ(overBlack, black[i]);
        ASSERT_EQ(overWhite, white[i]);
        // Fully covered and fully clear pixels agree as well, so just the partial ones prove that
        // a blended edge was checked.
        if (alpha > 0 && alpha < 255) ++agreeingEdges;
        continue;
      }
      // Where an OR of mask and colour hides part of the sum: never brighter
      // than the painting over black, never darker over white, and the
      // channel that shows the mask's coverage exact.
      bool oneExact = false;
      // Take 0x800000 over black and 0x808080 over white, which derive to 0x7F7F0000. Laid over
      // black, red is 0x7F, below 0x80. Laid over white, red is 0x7F + 0x80 = 0xFF, above 0x80,
      // while green and blue are exactly 0x80.
      for (int shift : {16, 8, 0}) {
        ASSERT_LE((overBlack >> shift) & 0xFF, (black[i] >> shift) & 0xFF);
        ASSERT_GE((overWhite >> shift) & 0xFF, (white[i] >> shift) & 0xFF);
        oneExact = oneExact || ((overWhite >> shift) & 0xFF) == ((white[i] >> shift) & 0xFF);
      }
      ASSERT_TRUE(oneExact);
    }
    EXPECT_GT(agreeingEdges, 0) << "the stretch left no edge to check";
  }
}

}  // namespace
}  // namespace gtkhost
