// Window messages and mouse capture: messages go synchronously to the window's
// handler; releasing the capture is delegated to whichever host installed a handler.
#include <utility>

#include "platform/user/window_registry.h"

namespace user {
namespace {

std::function<void()>& ReleaseCaptureHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

void SetMessageHandler(HWND window, MessageHandler handler) {
  WindowObject* object = FindWindowObject(window);
  if (object != nullptr) object->handler = std::move(handler);
}

intptr_t SendMessageA(HWND window, UINT message, uintptr_t wParam, intptr_t lParam) {
  WindowObject* object = FindWindowObject(window);
  if (object == nullptr || !object->handler) return 0;
  // A copy, so a handler that replaces itself or destroys the window stays alive while it runs.
  MessageHandler handler = object->handler;
  return handler(message, wParam, lParam);
}

void SetReleaseCaptureHandler(std::function<void()> handler) {
  ReleaseCaptureHandler() = std::move(handler);
}

BOOL ReleaseCapture() {
  std::function<void()> handler = ReleaseCaptureHandler();
  if (handler) handler();
  return 1;
}

}  // namespace user
