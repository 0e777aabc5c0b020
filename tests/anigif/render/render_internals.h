/*
 * Gives tests a way to call the control's drawing and sizing procedures one at a time and to force
 * its state. The procedure wrappers forward their arguments unchanged, and the setters write the
 * fields directly, so no repaint, resize or event follows. A test that forces a state must
 * therefore trigger the resize or paint itself.
 */
#pragma once
// White-box access to the painter's private procedures and members, for the
// rendering tests and the paint benchmark.
#include <cstdint>
#include <vector>

#include "anigif/surface/ucAniGIF.h"

namespace anigif {

struct ucAniGIFRenderInternals {
  static int64_t ColorTableLoads(const ucAniGIF& c) { return c.colorTableLoads_; }
  static bool DrawFrame(ucAniGIF& c, int32_t i, gdi::HDC T) { return c.DrawFrame(i, T); }
  static void BlitFrame(ucAniGIF& c, int32_t index, gdi::HDC T, bool stretched, int32_t x,
                        int32_t y, int32_t cx, int32_t cy) {
    c.BlitFrame(index, T, stretched, x, y, cx, cy);
  }
  static void ComputeStretch(ucAniGIF& c, int32_t& w, int32_t& h, float& sx, float& sy) {
    c.ComputeStretch(w, h, sx, sy);
  }
  static void ResizeHandler(ucAniGIF& c) { c.ResizeHandler(); }
  static void MirrorFrames(ucAniGIF& c, int32_t target, bool firstOnly, bool withCanvas) {
    c.MirrorFrames(target, firstOnly, withCanvas);
  }
  static void SetCurrentFrame(ucAniGIF& c, int32_t i) { c.currentFrame_ = i; }
  // Replaces the stored factors until the next stretch computation overwrites them.
  static void SetScale(ucAniGIF& c, float sx, float sy) {
    c.ImageInfo_.ScaleX = sx;
    c.ImageInfo_.ScaleY = sy;
  }
  static void SetImageSize(ucAniGIF& c, int32_t W, int32_t H) {
    c.ImageInfo_.Width = W;
    c.ImageInfo_.Height = H;
  }
  // Returns a reference, so a test can edit the frame in place.
  static GifFrame& Frame(ucAniGIF& c, int32_t i) { return c.Frames(i); }
  static void SetBuiltFrames(ucAniGIF& c, int32_t n) { c.builtFrames_ = n; }
  static void SetMirroredRaw(ucAniGIF& c, int32_t v) { c.mirrored_ = v; }
  static int32_t ColorCacheSlot(const ucAniGIF& c) { return c.ColorTables.Slot; }
};

}  // namespace anigif
