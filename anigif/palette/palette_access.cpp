// Palette access: read one colour table, replace one, keep a copy of all of
// them and put the copy back. A playing animation is paused while a table is
// read or replaced and resumed before the method returns.
#include "anigif/palette/palette_tables.h"
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
namespace {

using animate::ActionCommand;

// Pauses a playing animation through Action; true when it has to be resumed.
// While the deferred build of frames 2 and up is still pending its timer is the
// one running, and pausing would kill it for good (the frames would never be
// built): the build is left alone, since nothing runs between the two commands anyway.
bool PauseIfPlaying(ucAniGIF& control) {
  if (control.AnimationState() != animate::AnimationState::Playing) return false;
  if (control.BuiltFrames() < control.FrameCount()) return false;
  control.Action(animate::ToProperty(ActionCommand::Pause));
  return true;
}

}  // namespace

bool ucAniGIF::GetPalette(int32_t FrameIndex, vb::LongArray& paletteEntries) {
  if (currentFrame_ == 0 || FrameIndex < 0) return false;
  const bool resume = PauseIfPlaying(*this);
  bool result = false;
  try {
    const int32_t slot = palette::SelectSlot(Frames, FrameIndex);
    if (slot != palette::kNoSlot) {
      paletteEntries = palette::ReadSlotColors(ColorTables, slot);
      result = true;
    }
  } catch (...) {
    // The error (9 for a stream without a global table) goes to the caller,
    // but not before the animation plays again.
    if (resume) RunAction(ActionCommand::Play);
    throw;
  }
  if (resume) RunAction(ActionCommand::Play);
  return result;
}

bool ucAniGIF::SetPalette(int32_t FrameIndex, const vb::LongArray& paletteEntries) {
  if (currentFrame_ == 0) return false;
  if (!paletteEntries.HasStorage()) return false;
  if (FrameIndex < 0) return false;
  const bool resume = PauseIfPlaying(*this);
  bool result = false;
  try {
    const int32_t slot = palette::SelectSlot(Frames, FrameIndex);
    if (slot != palette::kNoSlot)
      result = palette::WriteSlotColors(ColorTables, slot, paletteEntries);
  } catch (...) {
    result = false;  // nothing leaves this method
  }
  // The strip may hold the old colours of the changed slot under the painter's
  // cache marker; without this the repaint below would still show them.
  if (result) ColorTables.Slot = ColorTableSet::kStripColorsStale;
  try {
    if (resume) {
      RunAction(ActionCommand::Play);
    } else {
      Refresh();
    }
  } catch (...) {
    // Not even the repaint's failures leave this method.
  }
  return result;
}

bool ucAniGIF::CacheColorTables() {
  if (CachedColorTables.Slot != 0) return false;  // the copy held is kept, not renewed
  CachedColorTables = ColorTables;
  CachedColorTables.Slot = 1;
  return true;
}

bool ucAniGIF::RestoreColorTables(bool bReleaseCache) {
  if (CachedColorTables.Slot == 0) return false;
  ColorTables = CachedColorTables;
  ColorTables.Slot = ColorTableSet::kStripColorsStale;
  if (bReleaseCache) {
    CachedColorTables.Release();
    CachedColorTables.Slot = 0;
  }
  return true;
}

}  // namespace anigif
