// Many lifetimes of a control: load from a file and from bytes, play on the
// virtual clock, reload, export, set a picture, destroy. Every drawing object,
// picture and file handle that a cycle creates is gone when its control is.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file/file_api.h"
#include "platform/gdi/gdi.h"
#include "platform/picture/picture.h"
#include "tests/hardening/sample_gifs.h"
#include "tests/support/control_rig.h"
#include "tests/support/gif_builder.h"
#include "tests/support/temp_folder.h"

namespace hardening {
namespace {

struct Live {
  gdi::LiveCounts gdi;
  int pictures = 0;
  int files = 0;
};

Live Now() {
  return {gdi::GetLiveCounts(), picture::LivePictureCount(), file::GetCallCounts().openHandles};
}

void ExpectNothingLive(const char* when) {
  const Live l = Now();
  EXPECT_EQ(l.gdi.dcs, 0) << when;
  EXPECT_EQ(l.gdi.bitmaps, 0) << when;
  EXPECT_EQ(l.gdi.brushes, 0) << when;
  EXPECT_EQ(l.gdi.pens, 0) << when;
  EXPECT_EQ(l.gdi.regions, 0) << when;
  EXPECT_EQ(l.pictures, 0) << when;
  EXPECT_EQ(l.files, 0) << when;
}

class LeakCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<uint8_t> logo = testsupport::PlayerLogoGif();
    std::ofstream(file_, std::ios::binary)
        .write(reinterpret_cast<const char*>(logo.data()),
               static_cast<std::streamsize>(logo.size()));
  }

  testsupport::TempFolder dir_{"velmora-leak"};
  std::string file_ = dir_.Path("logo.gif");
};

TEST_F(LeakCycle, EveryCycleReleasesWhatItMade) {
  ExpectNothingLive("before the first cycle");
  const std::vector<SampleGif> samples = GeneratedSamples();
  picture::PicturePtr kept;  // an exported frame outlives its control
  for (int cycle = 0; cycle < 12; ++cycle) {
    SCOPED_TRACE(cycle);
    {
      testsupport::ControlRig c(64, 48);
      // Deferred build (DelayAnimation 1), played through on the virtual clock.
      ASSERT_TRUE(c.control->LoadAnimatedGIF_File(file_));
      EXPECT_EQ(file::GetCallCounts().openHandles, 0) << "the file stays open after the load";
      c.loop.Advance(3000);
      EXPECT_EQ(c.control->BuiltFrames(), c.control->FrameCount());
      EXPECT_GT(Now().gdi.total(), 0) << "a loaded control holds its surfaces";

      // Reload from bytes while playing, through every sample.
      for (const SampleGif& s : samples) {
        ASSERT_TRUE(c.Load(s.bytes, cycle % 4)) << s.name;
        c.loop.Advance(700);
        c.control->Action(3);
        c.host.Paint();
        picture::PicturePtr exported = c.control->AnimatedGIF();
        ASSERT_NE(exported, nullptr) << s.name;
        if (cycle % 3 == 0) kept = exported;
        // Set the exported frame as the new GIF (a picture source load).
        c.control->AnimatedGIF(exported);
        c.loop.Advance(200);
      }
      // A failed load in the middle releases what the last one held.
      const std::vector<uint8_t> broken = {'G', 'I', 'F', '8', '9', 'a', 1};
      EXPECT_FALSE(c.Load(broken, 0));
      c.control->Stretch(2);
      c.host.ResizeClient(90, 30);
      c.host.Paint();
    }
    // Only the caller's exported picture may outlive the control.
    EXPECT_EQ(picture::LivePictureCount(), kept ? 1 : 0);
    kept.reset();
    ExpectNothingLive("after the control was destroyed");
    if (::testing::Test::HasFailure()) return;
  }
}

// A control destroyed in every state (deferred build pending, playing, paused,
// stopped after its loops, design mode) leaves nothing behind.
TEST_F(LeakCycle, DestroyedInAnyState) {
  const std::vector<uint8_t> gif = GeneratedSamples().front().bytes;
  for (int state = 0; state < 5; ++state) {
    SCOPED_TRACE(state);
    {
      testsupport::ControlRig c(48, 32);
      if (state == 4) c.host.SetUserMode(false);
      ASSERT_TRUE(c.Load(gif, state == 0 ? 1 : 0));
      if (state == 0) {
        EXPECT_LT(c.control->BuiltFrames(), c.control->FrameCount());
      }
      if (state == 2) c.control->Action(2);
      if (state == 3) {
        c.control->Loops(1);
        c.control->Action(4);
        c.loop.Advance(60000);
        EXPECT_EQ(c.control->Action(), 0);
      }
      c.host.Paint();
    }
    ExpectNothingLive("after destruction");
  }
}

}  // namespace
}  // namespace hardening
