// Window handles: creation, destruction, validation and the loop each one is served by.
#include <unordered_set>

#include "platform/user/window_registry.h"

namespace user {
namespace {

std::unordered_set<HWND>& LiveWindows() {
  static std::unordered_set<HWND> windows;
  return windows;
}

}  // namespace

WindowObject* FindWindowObject(HWND window) {
  if (window == nullptr) return nullptr;
  auto& windows = LiveWindows();
  return windows.count(window) != 0 ? window : nullptr;
}

// A loop that goes away leaves its windows without a loop, so a late SetTimer
// on them fails instead of reaching freed memory.
MessageLoop::~MessageLoop() {
  for (HWND window : LiveWindows()) {
    if (window->loop == this) window->loop = nullptr;
  }
}

HWND CreateWindowHandle(MessageLoop& loop) {
  auto* window = new WindowObject;
  window->loop = &loop;
  LiveWindows().insert(window);
  return window;
}

void DestroyWindowHandle(HWND window) {
  WindowObject* object = FindWindowObject(window);
  if (object == nullptr) return;
  if (object->loop != nullptr) object->loop->DropWindow(window);
  LiveWindows().erase(window);
  delete object;
}

bool IsWindow(HWND window) {
  return FindWindowObject(window) != nullptr;
}

MessageLoop* LoopOf(HWND window) {
  WindowObject* object = FindWindowObject(window);
  return object != nullptr ? object->loop : nullptr;
}

}  // namespace user
