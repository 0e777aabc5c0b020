// A transparent index that the frame's colour table does not reach (an
// 8-colour table, index 32 transparent): the stream names it, so its pixels
// are transparent like any other transparent index, whatever the table's size.
// Other indexes past the table stay what they are: opaque.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/anigif/render/render_fixture.h"

namespace render_test {
namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr uint8_t kTransparent = 32;
constexpr uint8_t kPastTable = 40;  // past the table, not transparent
constexpr int kSide = 8;

const std::vector<Rgb> kEight{{200, 10, 10},  {10, 200, 10},  {10, 10, 200}, {200, 200, 10},
                              {10, 200, 200}, {200, 10, 200}, {120, 60, 30}, {30, 60, 120}};

// Every third pixel the transparent index, one pixel an index past the table
// that is not transparent, the rest the table's eight colours.
uint8_t IndexAt(int x, int y) {
  if (x == 5 && y == 0) return kPastTable;
  return (x + y) % 3 == 0 ? kTransparent : static_cast<uint8_t>((x + 2 * y) % 8);
}

ImageSpec Frame(bool localTable) {
  ImageSpec s;
  s.width = s.height = kSide;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) s.pixels.push_back(IndexAt(x, y));
  }
  if (localTable) s.localTable = kEight;
  return s;
}

class TransparentIndexBeyondTableTest : public RenderFixture {
 protected:
  // Reads the surface at each frame pixel's centre, painted over `back`.
  void ExpectFramePixels(int scale, const Rgb& back, uint32_t pastTable,
                         std::optional<Rgb> under = std::nullopt) {
    host().SetBackColor(ColorRef(back));
    host().Paint();
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const uint8_t index = IndexAt(x, y);
        uint32_t want = index == kTransparent ? Px(under.value_or(back))
                        : index == kPastTable ? pastTable
                                              : Px(kEight[index]);
        ASSERT_EQ(At(x * scale + scale / 2, y * scale + scale / 2), want)
            << "index " << int{index} << " at " << x << "," << y;
      }
    }
  }
};

TEST_F(TransparentIndexBeyondTableTest, ItsPixelsShowTheSurfaceDirectAndComposed) {
  for (bool localTable : {true, false}) {
    for (bool composed : {false, true}) {
      for (int scale : {1, 2}) {
        SCOPED_TRACE(std::string(localTable ? "local" : "global") + " table, " +
                     (composed ? "composed" : "direct") + ", scale " + std::to_string(scale));
        GifBuilder b;
        b.Header(kSide, kSide, localTable ? std::vector<Rgb>{} : kEight);
        b.Control(1, 10, kTransparent).Image(Frame(localTable));
        // A second frame makes a canvas; the transparent frame 1 gives it its mask.
        if (composed) b.Control(1, 10).Image(Frame(localTable));
        MakeControl(kSide * scale, kSide * scale);
        control().DelayAnimation(0);
        ASSERT_TRUE(Load(b.Trailer().Bytes()));
        ASSERT_EQ(control().CanvasData().MaskBitmap != nullptr, composed);
        // An index past a local table decodes as the loader's black, which is
        // index 0 of the strip; past the global table it stays and shows black.
        const uint32_t pastTable = localTable ? Px(kEight[0]) : Px(kBlack);
        for (const Rgb& back : {kBlack, kWhite}) {
          SCOPED_TRACE(Px(back));
          ExpectFramePixels(scale, back, pastTable);
        }
      }
    }
  }
}

// Frame 2's pixels of the transparent index keep what frame 1 drew there.
TEST_F(TransparentIndexBeyondTableTest, ItsPixelsKeepWhatAnEarlierFrameDrew) {
  constexpr Rgb kUnder{90, 90, 90};
  GifBuilder b;
  b.Header(kSide, kSide, {kUnder, kWhite});
  b.Control(1, 10).SolidImage(0, 0, kSide, kSide, 0);
  b.Control(1, 10, kTransparent).Image(Frame(true));
  MakeControl(kSide, kSide);
  control().DelayAnimation(0);
  ASSERT_TRUE(Load(b.Trailer().Bytes()));
  ASSERT_NE(control().CanvasData().Bitmap, nullptr);
  host().Paint();  // frame 1 onto the canvas
  control().Action(3);
  ASSERT_EQ(control().CurrentFrame(), 2);
  for (const Rgb& back : {kBlack, kWhite}) {
    SCOPED_TRACE(Px(back));
    ExpectFramePixels(1, back, Px(kEight[0]), kUnder);
  }
}

}  // namespace
}  // namespace render_test
