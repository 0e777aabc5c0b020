#pragma once
// The window objects behind HWND and the set of live ones. Internal to the user
// module: handles are validated against this set, so a destroyed or foreign
// handle is refused instead of being dereferenced.
#include "platform/user/user.h"

namespace user {

struct WindowObject {
  MessageLoop* loop = nullptr;  // null once the loop has gone away
  MessageHandler handler;
};

// The live window for handle, or nullptr for one that is not (or no longer) a window.
WindowObject* FindWindowObject(HWND window);

}  // namespace user
