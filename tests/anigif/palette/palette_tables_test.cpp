/*
 * Tests the palette functions that need no control: SelectSlot turns a frame index into a
 * colour-table slot, and ReadSlotColors and WriteSlotColors copy a slot's colours to and from an
 * array. MakeTables and MakeFrames build the smallest data these need. Entry 256 of a slot holds
 * its colour count, which sets how many elements a read returns and how many a write requires.
 */
#include "anigif/palette/palette_tables.h"

#include <gtest/gtest.h>

namespace anigif::palette {
namespace {

// Slot 0 global with `globalCount` colours, then one local table per entry of `locals`.
ColorTableSet MakeTables(int32_t globalCount, std::vector<int32_t> locals) {
  ColorTableSet t;
  t.GrowTo(static_cast<int32_t>(locals.size()));
  auto fill = [&](int32_t slot, int32_t count) {
    // The slot sits above bit 19 and the index part stays at 766 or less, so no two colours are
    // equal and none is 0. Entry 3 of slot 1 is 0x10000A.
    for (int32_t e = 0; e < count; ++e) t.Entry(e, slot) = (slot << 20) | (e * 3 + 1);
    t.Entry(256, slot) = count;
  };
  fill(0, globalCount);
  for (size_t i = 0; i < locals.size(); ++i) fill(static_cast<int32_t>(i + 1), locals[i]);
  return t;
}

OneBasedArray<GifFrame> MakeFrames(std::vector<int32_t> slots) {
  OneBasedArray<GifFrame> frames;
  frames.ResizePreserve(static_cast<int32_t>(slots.size()));
  // Frames count from 1, so slots[0] belongs to frame 1. A slot of 0 means the frame uses the
  // global table.
  for (size_t i = 0; i < slots.size(); ++i)
    frames(static_cast<int64_t>(i + 1)).ColorTableSlot = slots[i];
  return frames;
}

TEST(PaletteTables, FrameIndexSelectsTheGlobalTableOrAFramesOwnTable) {
  // Frames 1 and 3 have no table of their own and give kNoSlot rather than 0. Index 0 gives slot 0
  // even when there are no frames.
  const auto frames = MakeFrames({0, 2, 0, 1});
  struct Case {
    int32_t frameIndex;
    int32_t slot;
  };
  for (const Case& c :
       {Case{0, 0}, Case{1, kNoSlot}, Case{2, 2}, Case{3, kNoSlot}, Case{4, 1}, Case{5, kNoSlot},
        Case{-1, kNoSlot}, Case{INT32_MIN, kNoSlot}, Case{INT32_MAX, kNoSlot}}) {
    EXPECT_EQ(SelectSlot(frames, c.frameIndex), c.slot) << "FrameIndex " << c.frameIndex;
  }
  EXPECT_EQ(SelectSlot(OneBasedArray<GifFrame>{}, 0), 0);
  EXPECT_EQ(SelectSlot(OneBasedArray<GifFrame>{}, 1), kNoSlot);
}

TEST(PaletteTables, ReadGivesTheSlotsColoursFromIndexZero) {
  const ColorTableSet t = MakeTables(256, {4});
  const vb::LongArray global = ReadSlotColors(t, 0);
  ASSERT_EQ(global.LBound(), 0);
  ASSERT_EQ(global.UBound(), 255);
  for (int32_t e = 0; e < 256; ++e) ASSERT_EQ(global(e), t.Entry(e, 0)) << e;
  const vb::LongArray local = ReadSlotColors(t, 1);
  ASSERT_EQ(local.UBound(), 3);
  EXPECT_EQ(local(3), t.Entry(3, 1));
}

TEST(PaletteTables, ReadOfAnEmptyOrMissingSlotIsASubscriptError) {
  const ColorTableSet noGlobal = MakeTables(0, {2});
  // Slot 0 exists but has no colours, slot 2 is one past the end and -1 lies before the start; all
  // three raise the same error.
  for (int32_t slot : {0, 2, -1}) {
    try {
      ReadSlotColors(noGlobal, slot);
      ADD_FAILURE() << "slot " << slot << " was read";
    } catch (const vb::RuntimeError& e) {
      EXPECT_EQ(e.Number, vb::kErrSubscript) << "slot " << slot;
    }
  }
  EXPECT_THROW(ReadSlotColors(ColorTableSet{}, 0), vb::RuntimeError);
}

struct WriteCase {
  const char* name;
  vb::LongArray entries;
  int32_t slot;
  bool result;
  int32_t firstIndex;  // element copied into colour 0 when written
};

std::vector<WriteCase> WriteCases() {
  // The index is not masked, so a negative one also fills the marker byte: -10 gives 0xFFFFFFF6.
  // The check below builds its expected value the same way.
  auto array = [](int32_t lower, int32_t upper) {
    vb::LongArray a = vb::LongArray::OneDim(lower, upper);
    for (int64_t i = lower; i <= upper; ++i)
      a(i) = static_cast<int32_t>(0xAB000000u | static_cast<uint32_t>(i));
    return a;
  };
  vb::LongArray noDims;
  noDims.Redim({});
  vb::LongArray twoDims;
  // The first dimension has 257 elements, enough for 256 colours. Numbering by storage position
  // means the colours must be the first 256 stored elements.
  twoDims.Redim({{0, 256}, {0, 2}});
  for (size_t i = 0; i < twoDims.size(); ++i)
    twoDims.data()[i] = static_cast<int32_t>(0xAB000000u | i);
  return {
      {"indexes 5 to 260", array(5, 260), 0, true, 5},
      {"indexes 0 to 255", array(0, 255), 0, true, 0},
      {"longer array, surplus ignored", array(-10, 400), 0, true, -10},
      {"one element short", array(1, 255), 0, false, 0},
      {"empty array with storage", array(0, -1), 0, false, 0},
      {"never sized", vb::LongArray{}, 0, false, 0},
      {"no dimensions", noDims, 0, false, 0},
      {"first dimension long enough", twoDims, 0, true, 0},
      {"local table of 4", array(1, 4), 1, true, 1},
      {"missing slot", array(0, 255), 7, false, 0},
  };
}

TEST(PaletteTables, WriteCopiesTheFirstColourCountElements) {
  for (WriteCase& c : WriteCases()) {
    SCOPED_TRACE(c.name);
    ColorTableSet t = MakeTables(256, {4});
    const ColorTableSet before = t;
    ASSERT_EQ(WriteSlotColors(t, c.slot, c.entries), c.result);
    if (!c.result) {
      // A refused write must leave every entry as it was, with no partial copy from a short array.
      EXPECT_EQ(t.Entries, before.Entries);
      continue;
    }
    const int32_t n = before.Entry(256, c.slot);
    for (int32_t e = 0; e < n; ++e) {
      ASSERT_EQ(static_cast<uint32_t>(t.Entry(e, c.slot)),
                0xAB000000u | static_cast<uint32_t>(c.firstIndex + e))
          << "colour " << e;
    }
    EXPECT_EQ(t.Entry(256, c.slot), n);  // the count stays
    // Nothing outside the slot's colours changed.
    for (int32_t s = 0; s < t.SlotCount(); ++s) {
      // In the written slot the check starts behind its colours, and in the others at 0, so
      // together with the loop above it covers every entry.
      for (int32_t e = s == c.slot ? n : 0; e < ColorTableSet::kPerSlot; ++e) {
        ASSERT_EQ(t.Entry(e, s), before.Entry(e, s)) << "slot " << s << " entry " << e;
      }
    }
  }
}

// Needing no elements, the write succeeds with nothing to copy, whereas reading the same slot is
// an error.
TEST(PaletteTables, WriteToASlotWithoutColoursSucceedsAndChangesNothing) {
  ColorTableSet t = MakeTables(0, {2});
  const ColorTableSet before = t;
  EXPECT_TRUE(WriteSlotColors(t, 0, vb::LongArray::OneDim(0, 3)));
  EXPECT_EQ(t.Entries, before.Entries);
}

}  // namespace
}  // namespace anigif::palette
