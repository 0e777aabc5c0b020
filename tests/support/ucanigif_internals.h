#pragma once
// White-box access to the control's private members and procedures, for tests
// that check what the public face cannot show (the timer binding's members,
// the timer procedures, the load generation).
#include <cstdint>
#include <vector>

#include "anigif/surface/ucAniGIF.h"

namespace anigif {

struct ucAniGIFInternals {
  // ---- animate/ ----
  // The mode by its number, unknown ones too.
  static bool SetAnimationTimer(ucAniGIF& c, int32_t mode) {
    return c.SetAnimationTimer(static_cast<animate::TimerMode>(mode));
  }
  static int32_t FrameDelay(const ucAniGIF& c, int32_t i) { return c.FrameDelay(i); }
  static uintptr_t MakeCallbackThunk(ucAniGIF& c, int32_t ordinal, int32_t paramCount,
                                     int32_t thunkNo, ucAniGIF* target, bool envCheck) {
    return c.MakeCallbackThunk(ordinal, paramCount, thunkNo, target, envCheck);
  }
  static void FreeCallbackThunk(ucAniGIF& c) { c.FreeCallbackThunk(); }
  static uintptr_t TimerId(const ucAniGIF& c) { return c.TimerId(); }
  static uintptr_t ThunkBlock(const ucAniGIF& c) { return c.ThunkBlock; }
  static const std::vector<uintptr_t>& ThunkData(const ucAniGIF& c) { return c.ThunkData; }
  static uintptr_t TimerCallback(const ucAniGIF& c) { return c.TimerCallback; }
  static user::HWND TimerWindow(const ucAniGIF& c) { return c.TimerWindow; }

  // ---- members the animation reads ----
  static uint64_t LoadGeneration(const ucAniGIF& c) { return c.loadGeneration_; }
  static int32_t LoopsCounter(const ucAniGIF& c) { return c.loopsRemaining_; }
  static void SetLoopsCounter(ucAniGIF& c, int32_t v) { c.loopsRemaining_ = v; }
  static void SetMinFrameDelay(ucAniGIF& c, int16_t v) { c.minFrameDelay_ = v; }
  static void SetSteppedDelay(ucAniGIF& c, int32_t v) { c.steppedDelay_ = v; }
  static void SetLoops(ucAniGIF& c, int32_t v) { c.ImageInfo_.Loops = v; }
  static int32_t Mirrored(const ucAniGIF& c) { return c.mirrored_; }
};

}  // namespace anigif
