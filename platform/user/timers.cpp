// SetTimer / KillTimer: validate the window and id, then hand the timer to the window's loop.
#include "platform/user/window_registry.h"

namespace user {

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc) {
  MessageLoop* loop = LoopOf(window);
  if (loop == nullptr || id == 0) return 0;
  loop->ArmTimer(window, id, ms, proc);
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  MessageLoop* loop = LoopOf(window);
  if (loop == nullptr) return 0;
  return loop->DisarmTimer(window, id) ? 1 : 0;
}

}  // namespace user
