// LoadAnimatedGIF_Array: one or two dimensions with any index ranges, taken in
// storage order; arrays that yield no stream leave the control as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "surface_gifs.h"
#include "surface_rig.h"

namespace anigif::surfacetest {
namespace {

// 1000 splits evenly into the 10 x 100, 100 x 10, 1000 x 1 and 1 x 1000 shapes used below.
constexpr size_t kStreamBytes = 1000;

class ArrayLoad : public SurfaceTest {
 protected:
  ArrayLoad() { DesignMode(); }  // the stream stays in GifBuffer, where the tests read it

  // A 1000-byte stream: a GIF and zero padding after its trailer.
  const std::vector<uint8_t> stream = PaddedTo(SolidGif(8, 6, 3, 2), kStreamBytes);
};

// Guards the shared stream: a GIF longer than 1000 bytes could not be padded to that length, and
// the shapes below would no longer fit it.
TEST_F(ArrayLoad, TheStreamIsLongEnoughToPad) {
  ASSERT_LE(SolidGif(8, 6, 3, 2).size(), kStreamBytes);
  ASSERT_EQ(stream.size(), kStreamBytes);
}

TEST_F(ArrayLoad, IndexRangesPlayNoPart) {
  // The last lower bound is the highest one possible for 1000 elements: its upper bound is exactly
  // the 32-bit maximum, so computing it must not overflow.
  for (int32_t lower : {0, 5, -300, 1, std::numeric_limits<int32_t>::max() - 999}) {
    SCOPED_TRACE(lower);
    vb::ByteArray a = vb::ByteArray::FromBytes(lower, stream.data(), stream.size());
    ASSERT_TRUE(control->LoadAnimatedGIF_Array(a));
    EXPECT_EQ(BufferBytes(*control), stream);
    EXPECT_EQ(control->FrameCount(), 3);
    EXPECT_EQ(control->Loops(), 2);
  }
}

TEST_F(ArrayLoad, TwoDimensionsLoadInStorageOrder) {
  const struct {
    // A bound is a lower index and an element count, so {-5, 10} runs from -5 to 4.
    vb::ArrayBound first, second;
  } shapes[] = {
      {{0, 10}, {0, 100}}, {{1, 100}, {-5, 10}}, {{7, 1000}, {0, 1}}, {{0, 1}, {3, 1000}}};
  for (const auto& s : shapes) {
    SCOPED_TRACE(std::to_string(s.first.Count) + " x " + std::to_string(s.second.Count));
    vb::ByteArray a;
    a.Redim({s.first, s.second});
    // The bytes go straight into the storage, bypassing the indices; the load must hand them on in
    // this order for every shape.
    a.storage() = stream;  // first index fastest
    ASSERT_TRUE(control->LoadAnimatedGIF_Array(a));
    EXPECT_EQ(BufferBytes(*control), stream);
    EXPECT_EQ(control->FrameCount(), 3);
  }
}

TEST_F(ArrayLoad, TheCallersArrayIsLeftAsItWas) {
  // The lower bound 5 would reveal a load that rebased the caller's array to 0.
  vb::ByteArray a = vb::ByteArray::FromBytes(5, stream.data(), stream.size());
  ASSERT_TRUE(control->LoadAnimatedGIF_Array(a));
  EXPECT_EQ(a.LBound(), 5);
  EXPECT_EQ(a.storage(), stream);
}

// Arrays that yield no stream, over a control that holds a GIF.
TEST_F(ArrayLoad, NoStorageThreeDimensionsOrNoElementsGiveFalseAndChangeNothing) {
  ASSERT_TRUE(Load(SolidGif(20, 10, 2)));
  const Snapshot before = Take(*control);
  const uint32_t shown = CentrePixel();

  vb::ByteArray none;
  vb::ByteArray three;
  three.Redim({{0, 10}, {0, 10}, {0, 10}});
  three.storage().assign(stream.begin(), stream.end());
  vb::ByteArray emptyOne = vb::ByteArray::OneDim(1, 0);
  vb::ByteArray emptyTwo;
  emptyTwo.Redim({{0, 10}, {0, 0}});
  vb::ByteArray noDims;
  noDims.Redim({});
  const struct {
    const char* label;
    vb::ByteArray* array;
  } cases[] = {{"no storage", &none},
               {"three dimensions", &three},
               {"no elements", &emptyOne},
               {"no elements in the second dimension", &emptyTwo},
               {"no dimensions", &noDims}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(control->LoadAnimatedGIF_Array(*c.array));
    EXPECT_EQ(Take(*control), before);
    EXPECT_EQ(CentrePixel(), shown);
  }
}

TEST_F(ArrayLoad, NoStorageOnAnEmptyControlGivesFalse) {
  vb::ByteArray none;
  EXPECT_FALSE(control->LoadAnimatedGIF_Array(none));
  EXPECT_EQ(control->FrameCount(), 0);
  EXPECT_FALSE(control->Buffer().HasStorage());
}

TEST_F(ArrayLoad, BytesThatHoldNoGifGiveFalseAndEmptyTheControl) {
  ASSERT_TRUE(Load(SolidGif(20, 10, 2)));
  const auto png = TinyPng();
  vb::ByteArray a = vb::ByteArray::FromBytes(0, png.data(), png.size());
  EXPECT_FALSE(control->LoadAnimatedGIF_Array(a));
  EXPECT_EQ(control->FrameCount(), 0);
  EXPECT_EQ(control->CurrentFrame(), 0);
  EXPECT_FALSE(control->Buffer().HasStorage());
}

// Whether loading in this stretch mode makes the control request a new extent.
struct ResizeCase {
  int32_t mode;
  bool resizes;
};

class ArrayResize : public SurfaceTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ArrayResize, AfterALoadInModes1_3And4Only) {
  control->Stretch(GetParam().mode);
  const size_t requests = host.ExtentRequests().size();
  ASSERT_TRUE(Load(SolidGif(40, 20, 2)));
  EXPECT_EQ(host.ExtentRequests().size(), requests + (GetParam().resizes ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Modes, ArrayResize,
                         ::testing::Values(ResizeCase{0, false}, ResizeCase{1, true},
                                           ResizeCase{2, false}, ResizeCase{3, true},
                                           ResizeCase{4, true}),
                         [](const auto& info) { return "mode" + std::to_string(info.param.mode); });

}  // namespace
}  // namespace anigif::surfacetest

namespace anigif::surfacetest {
namespace {

// A one-frame GIF at run time raises FrameChanged inside the load; a handler
// that destroys the control there must leave the load nothing to touch after it.
class ArrayLoadHandlers : public SurfaceTest {};

TEST_F(ArrayLoadHandlers, AFrameChangedHandlerMayDestroyTheControlDuringTheLoad) {
  log.onFrameChanged = [&](int32_t, bool) { control.reset(); };
  const auto gif = SolidGif(8, 6, 1);
  vb::ByteArray a = vb::ByteArray::FromBytes(1, gif.data(), gif.size());
  ucAniGIF* raw = control.get();
  EXPECT_TRUE(raw->LoadAnimatedGIF_Array(a));  // stretch mode 1 would resize after the load
  EXPECT_EQ(log.FrameChanges().size(), 1u);
  EXPECT_EQ(control, nullptr);
  loop.Advance(100);
}

}  // namespace
}  // namespace anigif::surfacetest
