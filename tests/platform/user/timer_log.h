#pragma once
// A record of timer callbacks for the user-module tests. TIMERPROC carries no
// user data, so the callbacks below write into one shared log that each test clears.
#include <functional>
#include <vector>

#include "platform/user/user.h"

namespace user_test {

struct Firing {
  user::HWND window;
  user::UINT message;
  user::UINT_PTR id;
  user::DWORD time;
  int proc;  // which callback ran: 1 or 2
  bool operator==(const Firing&) const = default;
};

inline std::vector<Firing>& Log() {
  static std::vector<Firing> log;
  return log;
}

// Runs inside the next callback, after it has logged (to kill, re-arm, destroy, post...).
inline std::function<void(const Firing&)>& OnFire() {
  static std::function<void(const Firing&)> action;
  return action;
}

inline void Record(int proc, user::HWND window, user::UINT message, user::UINT_PTR id,
                   user::DWORD time) {
  Firing firing{window, message, id, time, proc};
  Log().push_back(firing);
  if (OnFire()) {
    auto action = OnFire();
    action(firing);
  }
}

inline void Proc1(user::HWND w, user::UINT m, user::UINT_PTR id, user::DWORD t) {
  Record(1, w, m, id, t);
}
inline void Proc2(user::HWND w, user::UINT m, user::UINT_PTR id, user::DWORD t) {
  Record(2, w, m, id, t);
}

}  // namespace user_test
