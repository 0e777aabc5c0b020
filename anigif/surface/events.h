#pragma once
// The eight events the control raises to its host, synchronously. Arguments
// passed by reference are the variables themselves; a handler may change them
// and may call back into the control (even load another GIF or clear it).
#include <cstdint>

namespace anigif {

class ucAniGIFEvents {
 public:
  virtual ~ucAniGIFEvents() = default;
  virtual void Click() {}
  virtual void MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
  }
  virtual void MouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
  }
  virtual void MouseMove(int16_t& Button, int16_t& Shift, float& X, float& Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
  }
  virtual void LoopsEnded() {}
  virtual void FrameChanged(int32_t FrameIndex, bool& viaTimer) {
    (void)FrameIndex, (void)viaTimer;
  }
  virtual void RemoteLoadComplete(float gifWidth, float gifHeight, bool& Cancel) {
    (void)gifWidth, (void)gifHeight, (void)Cancel;
  }
  virtual void RemoteLoadFailure() {}
};

}  // namespace anigif
