// The load pipeline around the parse and the build: its failure steps, what a
// failed load leaves, the clean-up, CopyGifBytes, and handlers that re-enter
// the control from the events a load raises.
#include <gtest/gtest.h>

#include <vector>

#include "decode_fixture.h"
#include "tests/support/gif_builder.h"

namespace anigif::decode_test {
namespace {

using testsupport::GifBuilder;

// Fill values run 0, 1, 2, 3 and start again, so frame 5 looks like frame 1. Tests tell one stream
// from another by its frame count, not by its pixels.
std::vector<uint8_t> Frames(int n, uint16_t loops = 0) {
  GifBuilder g;
  g.Header(6, 4, testsupport::GrayTable(4)).Loop(loops);
  for (int i = 0; i < n; ++i) g.Control(1, 10).SolidImage(0, 0, 6, 4, static_cast<uint8_t>(i % 4));
  g.Trailer();
  return g.Bytes();
}

// A FrameChanged handler that fails with the error a host raises.
void FailingHandler(int32_t, bool) {
  throw vb::RuntimeError(5, "host", "Invalid procedure call");
}

class PipelineTest : public ControlFixture {
 protected:
  // The first FrameChanged loads a GIF of three frames in place of the one
  // loading, built at once; then, with thenFail, the handler fails.
  void ReloadFromTheFirstFrameChanged(bool thenFail) {
    rig.log.onFrameChanged = [this, thenFail, reloaded = false](int32_t, bool) mutable {
      if (reloaded) return;
      reloaded = true;
      Internals::SetBuffer(c(), Frames(3));
      c().DelayAnimation(0);
      EXPECT_EQ(c().LoadGifBuffer(), 3);
      if (thenFail) FailingHandler(0, false);
    };
  }
};

// Checks counters, both device contexts, the byte buffer and the colour table together, so a
// failure step that forgets one of them shows up. The buffer check means that a failed load drops
// the stream as well as the frames.
void ExpectEmpty(ucAniGIF& c) {
  EXPECT_EQ(c.FrameCount(), 0);
  EXPECT_EQ(c.CurrentFrame(), 0);
  EXPECT_EQ(c.BuiltFrames(), 0);
  EXPECT_EQ(c.Action(), 0);
  EXPECT_EQ(c.Strip().DC, nullptr);
  EXPECT_EQ(c.CanvasData().DC, nullptr);
  EXPECT_FALSE(c.Buffer().HasStorage());
  EXPECT_TRUE(c.ColorTableData().Entries.empty());
}

TEST_F(PipelineTest, ABufferWithoutStorageFails) {
  EXPECT_EQ(c().LoadGifBuffer(), 0);
  ExpectEmpty(c());
  EXPECT_TRUE(rig.log.FrameChanges().empty());
}

TEST_F(PipelineTest, StreamsThatAreNotGifsFail) {
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{'G', 'I', 'F', '8', '9'},
        std::vector<uint8_t>(100, 0x47)}) {
    EXPECT_EQ(Load(bytes), 0);
    ExpectEmpty(c());
  }
  EXPECT_EQ(Delta().total(), 0);
  EXPECT_TRUE(rig.log.FrameChanges().empty());
}

TEST_F(PipelineTest, ARefusedStreamKeepsWhatTheParserStoredInImageInfo) {
  ASSERT_EQ(Load(Frames(2)), 2);  // a loaded GIF first: its scale is set
  ASSERT_NE(c().ImageInfo().ScaleX, 0.0f);
  GifBuilder g;
  g.Header(9, 9).Loop(12);
  // The first image is one row too tall for the strip's budget; the second
  // has no table.
  testsupport::ImageSpec local;
  local.width = 65535;
  local.height = 4097;
  local.localTable = testsupport::GrayTable(2);
  local.rawData = std::vector<uint8_t>{0x04, 0x05};
  g.Image(local).SolidImage(0, 0, 1, 1).Trailer();
  EXPECT_EQ(Load(g.Bytes()), 0);
  ExpectEmpty(c());
  EXPECT_EQ(c().ImageInfo().Width, 65535);
  EXPECT_EQ(c().ImageInfo().Height, 4097);
  EXPECT_EQ(c().ImageInfo().Loops, 12);
  EXPECT_EQ(c().ImageInfo().ScaleX, 0.0f);
  EXPECT_EQ(c().ImageInfo().ScaleY, 0.0f);
  EXPECT_EQ(Delta().total(), 0);
  EXPECT_EQ(rig.loop.ArmedTimerCount(), 0u);
  EXPECT_FALSE(Internals::FrameGif(c()).HasStorage());
}

TEST_F(PipelineTest, AFullLoadAtRunTimeReleasesTheStreamAndDesignModeKeepsIt) {
  ASSERT_EQ(Load(Frames(2), 0), 2);
  EXPECT_FALSE(c().Buffer().HasStorage());
  rig.host.SetUserMode(false);
  const auto bytes = Frames(2);
  ASSERT_EQ(Load(bytes, 0), 2);
  EXPECT_EQ(c().Buffer().storage(), bytes);
}

TEST_F(PipelineTest, OneFrameAtRunTimeRaisesFrameChangedOnceAfterTheLoad) {
  ASSERT_EQ(Load(Frames(1), 1), 1);
  EXPECT_EQ(rig.log.FrameChanges(), (std::vector<std::pair<int32_t, bool>>{{1, false}}));
  EXPECT_GE(rig.host.PaintCount(), 1);
  rig.loop.Advance(1000);
  EXPECT_EQ(rig.log.FrameChanges().size(), 1u);
  EXPECT_EQ(rig.log.LoopsEndedCount(), 0);
}

TEST_F(PipelineTest, ClearGifReleasesTheCacheAndBumpsTheGeneration) {
  ASSERT_EQ(Load(Frames(2), 0), 2);
  ColorTableSet cache;
  // A slot other than 0 is planted so that the later check for 0 shows a real reset.
  cache.Slot = 1;
  cache.GrowTo(0);
  Internals::SetCachedTables(c(), cache);
  const uint64_t generation = Internals::Generation(c());
  c().ClearGif();
  // Only growth is asserted, not its size, so ClearGif may raise the number by more than one.
  EXPECT_GT(Internals::Generation(c()), generation);
  EXPECT_TRUE(c().CachedColorTableData().Entries.empty());
  EXPECT_EQ(c().CachedColorTableData().Slot, 0);
  c().ClearGif();  // on an empty control too
  EXPECT_EQ(Delta().total(), 0);
}

// ---- CopyGifBytes ----

TEST_F(PipelineTest, CopyGifBytesFillsTheBufferFromStartIndex) {
  // The buffer sets the length of the copy and the start index counts in the source's own bounds.
  // Elements 1 to 4 are filled from source elements 2 to 5, which hold 7, 6, 5 and 4; the 9 and 8
  // before them are skipped.
  Internals::SetBuffer(c(), vb::ByteArray::OneDim(1, 4));
  const uint8_t src[] = {9, 8, 7, 6, 5, 4};
  const vb::ByteArray source = vb::ByteArray::FromBytes(0, src, 6);
  c().CopyGifBytes(source, 2);
  EXPECT_EQ(c().Buffer().storage(), (std::vector<uint8_t>{7, 6, 5, 4}));
}

TEST_F(PipelineTest, CopyGifBytesOutsideTheArraysIsError9AndCopiesNothing) {
  const uint8_t src[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const vb::ByteArray source = vb::ByteArray::FromBytes(1, src, 8);
  // The source runs from 1 to 8, so 9 is just past its end and 0 just below its start. In the last
  // case five elements from 5 on would need element 9, one more than there is.
  struct Case {
    const char* name;
    vb::ByteArray buffer;
    int32_t start;
  } cases[] = {
      {"start past the end", vb::ByteArray::OneDim(1, 2), 9},
      {"start below the lower bound", vb::ByteArray::OneDim(1, 2), 0},
      {"buffer without element 1", vb::ByteArray::OneDim(2, 3), 1},
      {"buffer without storage", vb::ByteArray{}, 1},
      {"source shorter than the buffer", vb::ByteArray::OneDim(1, 5), 5},
  };
  for (auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    const std::vector<uint8_t> before = cs.buffer.storage();
    Internals::SetBuffer(c(), cs.buffer);
    // The try block is used instead of EXPECT_THROW because the error number has to be checked
    // too.
    try {
      c().CopyGifBytes(source, cs.start);
      ADD_FAILURE() << "no error";
    } catch (const vb::RuntimeError& e) {
      EXPECT_EQ(e.Number, 9);
    }
    EXPECT_EQ(c().Buffer().storage(), before);
  }
  // The buffer still has the bounds 1 to 5 from the last case, so here it is the source that has
  // no storage.
  EXPECT_THROW(c().CopyGifBytes(vb::ByteArray{}, 1), vb::RuntimeError);
}

// ---- Handlers that re-enter ----

TEST_F(PipelineTest, AHandlerThatDestroysTheControlDuringTheLoadEndsItSafely) {
  rig.log.onFrameChanged = [&](int32_t, bool) { rig.control.reset(); };
  ucAniGIF& doomed = c();
  doomed.DelayAnimation(2);  // the completion raises FrameChanged
  Internals::SetBuffer(doomed, Frames(1));
  EXPECT_EQ(doomed.LoadGifBuffer(), 1);
  EXPECT_EQ(rig.control, nullptr);
  EXPECT_EQ(rig.log.FrameChanges().size(), 1u);
  EXPECT_EQ(Delta().total(), 0);
}

TEST_F(PipelineTest, AHandlerThatLoadsAnotherGifLeavesThatOneInPlace) {
  ReloadFromTheFirstFrameChanged(false);
  ASSERT_EQ(Load(Frames(1), 2), 1);
  EXPECT_EQ(c().FrameCount(), 3);
  EXPECT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(c().Action(), 1);
  // The outer load raised nothing for the GIF that replaced its own.
  EXPECT_EQ(rig.log.FrameChanges().size(), 1u);
}

TEST_F(PipelineTest, AHandlerThatLoadsAnotherGifAndThenFailsLeavesThatOneInPlace) {
  // The error fails the outer build, but what failed is a load that is no
  // longer the control's: its failure steps must not clear the new GIF.
  ReloadFromTheFirstFrameChanged(true);
  EXPECT_EQ(Load(Frames(1), 2), 0);
  EXPECT_EQ(c().FrameCount(), 3);
  EXPECT_EQ(c().BuiltFrames(), 3);
  EXPECT_EQ(c().Action(), 1);
  EXPECT_NE(c().Strip().Bitmap, nullptr);
}

TEST_F(PipelineTest, AnErrorFromTheLastFrameChangedHandlerDoesNotFailTheLoad) {
  rig.log.onFrameChanged = FailingHandler;
  ASSERT_EQ(Load(Frames(1), 1), 1);
  EXPECT_EQ(c().FrameCount(), 1);
  EXPECT_NE(c().Strip().Bitmap, nullptr);
}

TEST_F(PipelineTest, AnErrorFromAHandlerInsideTheBuildFailsTheLoad) {
  // With DelayAnimation 2 the single-pass completion raises FrameChanged
  // inside the build; an error there fails the build, and so the load.
  rig.log.onFrameChanged = FailingHandler;
  EXPECT_EQ(Load(Frames(1), 2), 0);
  ExpectEmpty(c());
  EXPECT_EQ(Delta().total(), 0);
}

}  // namespace
}  // namespace anigif::decode_test
