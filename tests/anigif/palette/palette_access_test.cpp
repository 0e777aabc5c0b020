/*
 * Drives SetPalette, GetPalette and the colour table cache through a ControlRig and checks what a
 * call changes and what it must leave alone. Prepare loads a GIF and puts the animation in the
 * wanted state; a table row then makes one call, and ExpectStateKept checks state and timer
 * afterwards. A slot holds its colours from entry 0 on and their count in entry 256; slot 0 is for
 * the global table. The cache tests depend on order: CacheColorTables copies the colours before
 * SetPalette changes them, and RestoreColorTables brings them back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/anigif/animation_state_print.h"
#include "tests/anigif/palette/palette_gifs.h"
#include "tests/support/control_rig.h"

namespace anigif {
namespace {

using testsupport::ControlRig;

using State = animate::AnimationState;

enum class Gif { None, ThreeFrames, NoGlobalTable };

// Loads the GIF (every frame built at once, so it plays) and brings the
// animation to `state`.
void Prepare(ControlRig& h, Gif gif, State state) {
  // With nothing loaded there is no animation to bring to a state, so the row's state is not used.
  if (gif == Gif::None) return;
  ASSERT_TRUE(h.Load(
      gif == Gif::ThreeFrames ? palette_test::ThreeFrameGif() : palette_test::NoGlobalTableGif(),
      0));
  // Both GIFs start playing by themselves once loaded; Action(2) pauses and Action(0) stops.
  ASSERT_EQ(h.control->AnimationState(), State::Playing);
  if (state == State::Paused) h.control->Action(2);
  if (state == State::Stopped) h.control->Action(0);
  ASSERT_EQ(h.control->AnimationState(), state);
}

// Element i holds marker | i, bits 24 to 31 set, so stored-as-given shows.
vb::LongArray Marked(int32_t lower, int32_t upper, uint32_t marker = 0xC5000000u) {
  vb::LongArray a = vb::LongArray::OneDim(lower, upper);
  // The 64-bit counter can step past an upper bound of INT32_MAX. Index -3 is stored as
  // 0xC5FFFFFD, its low 24 bits under the marker.
  for (int64_t i = lower; i <= upper; ++i)
    a(i) = static_cast<int32_t>(marker | (static_cast<uint32_t>(i) & 0xFFFFFF));
  return a;
}

void ExpectStateKept(ControlRig& h, State state) {
  EXPECT_EQ(h.control->AnimationState(), state);
  if (state == State::Playing) {
    // Resumed with a fresh full delay for the frame on show.
    EXPECT_EQ(h.loop.ArmedTimerCount(), 1u);
    EXPECT_EQ(h.ArmedInterval(), std::optional<user::UINT>(100));
  } else {
    EXPECT_EQ(h.loop.ArmedTimerCount(), 0u);
  }
}

struct SetCase {
  const char* name;
  Gif gif;
  State state;
  int32_t frameIndex;
  std::function<vb::LongArray()> entries;
  bool result;
  // Not tied to the result: an array that is too short gives False but still repaints a paused or
  // stopped control, while a negative index or a never-sized array gives False without a repaint.
  // A playing control is not repainted even on success.
  bool repaint;
  int32_t changedSlot;  // -1: no colour changes
  int32_t firstIndex;   // element that lands in colour 0
};

TEST(SetPalette, EdgeCases) {
  const auto arr = [](int32_t lo, int32_t hi) { return [=] { return Marked(lo, hi); }; };
  const auto never = [] { return vb::LongArray{}; };
  // Elements count from the array's lower bound. With bounds 5 to 260, element 5 goes to colour 0
  // and 260 to colour 255; with -3 to 400, elements -3 to 252 are used and the rest ignored. What
  // matters for the length is the number of elements, so 1 to 255 is one short for 256 colours.
  const SetCase cases[] = {
      {"bounds 5 to 260", Gif::ThreeFrames, State::Paused, 0, arr(5, 260), true, true, 0, 5},
      {"bounds 5 to 260 while playing", Gif::ThreeFrames, State::Playing, 0, arr(5, 260), true,
       false, 0, 5},
      {"longer array, surplus ignored", Gif::ThreeFrames, State::Stopped, 0, arr(-3, 400), true,
       true, 0, -3},
      {"one element short", Gif::ThreeFrames, State::Stopped, 0, arr(1, 255), false, true, -1, 0},
      {"one element short while paused", Gif::ThreeFrames, State::Paused, 0, arr(0, 254), false,
       true, -1, 0},
      {"one element short while playing", Gif::ThreeFrames, State::Playing, 0, arr(0, 254), false,
       false, -1, 0},
      {"never-sized array", Gif::ThreeFrames, State::Stopped, 0, never, false, false, -1, 0},
      {"never-sized array while playing", Gif::ThreeFrames, State::Playing, 0, never, false, false,
       -1, 0},
      {"negative index", Gif::ThreeFrames, State::Stopped, -1, arr(0, 255), false, false, -1, 0},
      {"before any load", Gif::None, State::Stopped, 0, arr(0, 255), false, false, -1, 0},
      {"frame with its own table", Gif::ThreeFrames, State::Paused, 2, arr(0, 3), true, true, 1, 0},
      {"frame with its own table, array too short", Gif::ThreeFrames, State::Paused, 2, arr(0, 2),
       false, true, -1, 0},
      {"frame that uses the global table", Gif::ThreeFrames, State::Paused, 1, arr(0, 255), false,
       true, -1, 0},
      {"index past the last frame", Gif::ThreeFrames, State::Playing, 4, arr(0, 255), false, false,
       -1, 0},
      {"slot 0 without colours", Gif::NoGlobalTable, State::Stopped, 0, arr(0, 255), true, true, -1,
       0},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    ControlRig h;
    Prepare(h, c.gif, c.state);
    const ColorTableSet before = h.control->ColorTableData();
    const int paints = h.host.PaintCount();
    const vb::LongArray entries = c.entries();
    EXPECT_EQ(h.control->SetPalette(c.frameIndex, entries), c.result);
    EXPECT_EQ(h.host.PaintCount() - paints, c.repaint ? 1 : 0);
    if (c.gif != Gif::None) ExpectStateKept(h, c.state);

    const ColorTableSet& after = h.control->ColorTableData();
    ASSERT_EQ(after.SlotCount(), before.SlotCount());
    for (int32_t s = 0; s < after.SlotCount(); ++s) {
      const int32_t n = before.Entry(256, s);
      EXPECT_EQ(after.Entry(256, s), n) << "slot " << s << ": the count stays";
      for (int32_t e = 0; e < ColorTableSet::kPerSlot; ++e) {
        // Entries from the count on must stay untouched too: in frame 2's slot of 4 colours, 0 to
        // 3 are new and those after them keep their old values.
        const bool written = s == c.changedSlot && e < n;
        const int32_t want = written ? entries(c.firstIndex + e) : before.Entry(e, s);
        ASSERT_EQ(after.Entry(e, s), want) << "slot " << s << " entry " << e;
      }
    }
  }
}

struct GetCase {
  const char* name;
  Gif gif;
  State state;
  int32_t frameIndex;
  bool result;
  int32_t slot;  // the slot read when the result is True
};

TEST(GetPalette, EdgeCases) {
  // A frame number is not a slot number: frame 2 reads slot 1 in the three-frame GIF, but slot 2
  // in the one without a global table. A frame with no table of its own gives False rather than
  // the global colours.
  const GetCase cases[] = {
      {"global table", Gif::ThreeFrames, State::Playing, 0, true, 0},
      {"global table while paused", Gif::ThreeFrames, State::Paused, 0, true, 0},
      {"global table while stopped", Gif::ThreeFrames, State::Stopped, 0, true, 0},
      {"frame with its own table", Gif::ThreeFrames, State::Playing, 2, true, 1},
      {"frame that uses the global table", Gif::ThreeFrames, State::Playing, 1, false, -1},
      {"frame 3 uses the global table", Gif::ThreeFrames, State::Paused, 3, false, -1},
      {"index past the last frame", Gif::ThreeFrames, State::Playing, 4, false, -1},
      {"negative index", Gif::ThreeFrames, State::Playing, -1, false, -1},
      {"before any load", Gif::None, State::Stopped, 0, false, -1},
      {"own table without a global one", Gif::NoGlobalTable, State::Playing, 2, true, 2},
  };
  for (const GetCase& c : cases) {
    SCOPED_TRACE(c.name);
    ControlRig h;
    Prepare(h, c.gif, c.state);
    // Filled with known values and unusual bounds, so that a refused call which resized or wrote
    // to the array would be noticed. A call that succeeds replaces the bounds with 0 to count - 1,
    // which is 0 to 3 for frame 2's own table.
    vb::LongArray out = Marked(7, 9, 0x11000000u);
    const int paints = h.host.PaintCount();
    EXPECT_EQ(h.control->GetPalette(c.frameIndex, out), c.result);
    EXPECT_EQ(h.host.PaintCount(), paints) << "GetPalette does not repaint";
    if (c.gif != Gif::None) ExpectStateKept(h, c.state);
    if (!c.result) {
      EXPECT_EQ(out.LBound(), 7);
      EXPECT_EQ(out.UBound(), 9);
      EXPECT_EQ(out.storage(), Marked(7, 9, 0x11000000u).storage());
      continue;
    }
    const std::vector<int32_t> want = palette_test::SlotColors(h.c(), c.slot);
    EXPECT_EQ(out.LBound(), 0);
    EXPECT_EQ(out.UBound(), static_cast<int32_t>(want.size()) - 1);
    EXPECT_EQ(out.storage(), want);
  }
}

TEST(GetPalette, GlobalTableOfAStreamWithoutOneIsASubscriptErrorAndPlayingGoesOn) {
  ControlRig h;
  Prepare(h, Gif::NoGlobalTable, State::Playing);
  vb::LongArray out = Marked(0, 1);
  // Slot 0 has no colours here, and reading it raises an error instead of returning False. The
  // checks after the catch make sure that the array was not touched and that the animation was not
  // left halted. SetPalette on the same slot returns True and changes nothing.
  try {
    h.control->GetPalette(0, out);
    ADD_FAILURE() << "no error";
  } catch (const vb::RuntimeError& e) {
    EXPECT_EQ(e.Number, vb::kErrSubscript);
  }
  EXPECT_EQ(out.storage(), Marked(0, 1).storage());
  EXPECT_EQ(h.control->AnimationState(), State::Playing);
  EXPECT_EQ(h.loop.ArmedTimerCount(), 1u);
}

TEST(GetPalette, ReturnsWhatSetPaletteStoredWithTheHighBits) {
  ControlRig h;
  Prepare(h, Gif::ThreeFrames, State::Playing);
  const vb::LongArray set = Marked(0, 3, 0xFF000000u);
  ASSERT_TRUE(h.control->SetPalette(2, set));
  vb::LongArray got;
  ASSERT_TRUE(h.control->GetPalette(2, got));
  EXPECT_EQ(got.storage(), set.storage());
  // Element 0 is 0xFF000000, which is negative as a signed 32-bit value.
  EXPECT_LT(got(0), 0);  // bit 31 kept
}

TEST(PaletteCache, CacheTwiceThenRestoreWithAndWithoutRelease) {
  ControlRig h;
  Prepare(h, Gif::ThreeFrames, State::Playing);
  const std::vector<int32_t> loaded = palette_test::SlotColors(h.c(), 0);
  EXPECT_FALSE(h.control->RestoreColorTables(false)) << "nothing cached yet";
  EXPECT_TRUE(h.control->CacheColorTables());
  // Slot on the cached set tells filled (1) from empty (0); on the live tables it is the slot
  // whose colours the painter has loaded.
  EXPECT_EQ(h.control->CachedColorTableData().Slot, 1);
  ASSERT_TRUE(h.control->SetPalette(0, Marked(0, 255)));
  EXPECT_FALSE(h.control->CacheColorTables()) << "the copy held is kept, not renewed";

  const int paints = h.host.PaintCount();
  EXPECT_TRUE(h.control->RestoreColorTables(false));
  EXPECT_EQ(h.host.PaintCount(), paints) << "restoring does not repaint";
  EXPECT_EQ(h.control->AnimationState(), State::Playing);
  // No slot counts as loaded after a restore, so the next paint has to load the colours again.
  EXPECT_EQ(h.control->ColorTableData().Slot, -1);
  vb::LongArray got;
  ASSERT_TRUE(h.control->GetPalette(0, got));
  EXPECT_EQ(got.storage(), loaded);

  // Still filled: the same colours can be put back again.
  ASSERT_TRUE(h.control->SetPalette(0, Marked(0, 255, 0x00AA0000u)));
  EXPECT_TRUE(h.control->RestoreColorTables(false));
  EXPECT_EQ(palette_test::SlotColors(h.c(), 0), loaded);

  // Passing True also empties the cache once the colours are back, which is what lets the last
  // CacheColorTables below fill it anew.
  EXPECT_TRUE(h.control->RestoreColorTables(true));
  EXPECT_EQ(h.control->CachedColorTableData().Slot, 0);
  EXPECT_TRUE(h.control->CachedColorTableData().Entries.empty());
  EXPECT_FALSE(h.control->RestoreColorTables(false));
  EXPECT_TRUE(h.control->CacheColorTables()) << "empty again, so it fills";
}

TEST(PaletteCache, TheCopyIsIndependentOfTheLiveTables) {
  ControlRig h;
  Prepare(h, Gif::ThreeFrames, State::Paused);
  ASSERT_TRUE(h.control->CacheColorTables());
  // Copied out, since the comparison needs the entries as they were before the two SetPalette
  // calls.
  const std::vector<int32_t> cached(h.control->CachedColorTableData().Entries);
  ASSERT_TRUE(h.control->SetPalette(0, Marked(0, 255)));
  ASSERT_TRUE(h.control->SetPalette(2, Marked(0, 3)));
  EXPECT_EQ(h.control->CachedColorTableData().Entries, cached);
}

TEST(PaletteCache, ALoadEmptiesTheCache) {
  ControlRig h;
  EXPECT_TRUE(h.control->CacheColorTables()) << "a copy is made with nothing loaded too";
  Prepare(h, Gif::ThreeFrames, State::Playing);
  // The copy made before the load is gone, so the empty tables it held cannot be put over the new
  // ones.
  EXPECT_FALSE(h.control->RestoreColorTables(false));
  ASSERT_TRUE(h.control->CacheColorTables());
  ASSERT_TRUE(h.Load(palette_test::NoGlobalTableGif(), 0));
  EXPECT_EQ(h.control->CachedColorTableData().Slot, 0);
  EXPECT_FALSE(h.control->RestoreColorTables(false));
  EXPECT_FALSE(h.control->RestoreColorTables(true));
}

TEST(SetPalette, TheRepaintShowsTheNewColoursOfTheSlotOnShow) {
  ControlRig h(4, 4);
  ASSERT_TRUE(h.Load(palette_test::OneFrameTwoColorGif(), 0));
  h.host.Paint();
  ASSERT_EQ(h.host.PixelAt(1, 1), 0xC86432u);
  ASSERT_EQ(h.control->ColorTableData().Slot, 0) << "the painter has the global colours loaded";
  ASSERT_TRUE(h.control->CacheColorTables());

  vb::LongArray green = vb::LongArray::OneDim(0, 1);
  green(0) = 0x000000;
  green(1) = 0x00FF00;
  ASSERT_TRUE(h.control->SetPalette(0, green));  // a one-frame GIF is never playing: repainted
  // No Paint call comes first: SetPalette itself must have repainted with the new colours.
  EXPECT_EQ(h.host.PixelAt(1, 1), 0x00FF00u);

  ASSERT_TRUE(h.control->RestoreColorTables(true));
  // Needed here because a restore does not paint by itself.
  h.host.Paint();
  EXPECT_EQ(h.host.PixelAt(1, 1), 0xC86432u);
}

TEST(PaletteAccess, APendingDeferredBuildStillBuildsEveryFrame) {
  ControlRig h;
  ASSERT_TRUE(h.Load(palette_test::ThreeFrameGif(), 1));
  ASSERT_EQ(h.control->BuiltFrames(), 1);
  ASSERT_EQ(h.control->AnimationState(), State::Playing) << "the deferred-build timer is armed";
  vb::LongArray out;
  EXPECT_TRUE(h.control->GetPalette(0, out));
  // Writes back the colours just read, so the tables stay the same and only the handling of the
  // timer is put to the test.
  EXPECT_TRUE(h.control->SetPalette(0, out));
  EXPECT_EQ(h.control->AnimationState(), State::Playing);
  // The build is due 25 ms after the load. Had either palette call armed the timer with the 100 ms
  // frame delay instead, just one frame would be built by now.
  h.loop.Advance(25);
  EXPECT_EQ(h.control->BuiltFrames(), 3);
  EXPECT_EQ(h.control->AnimationState(), State::Playing);
  h.loop.Advance(100);
  EXPECT_EQ(h.control->CurrentFrame(), 2) << "the frame timer runs after the build";
}

}  // namespace
}  // namespace anigif
