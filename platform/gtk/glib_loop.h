#pragma once
// The real event loop behind window timers: each armed timer is a GLib timeout
// source on the thread's default main context, each posted task an idle source.
// Callbacks run on the thread that iterates that context (the GTK main loop).
#include <glib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "platform/host/contained_faults.h"
#include "platform/user/user.h"

namespace gtkhost {

class GLibLoop final : public user::MessageLoop {
 public:
  GLibLoop();
  // Removes every source still pending: no timer or task runs after the loop is gone.
  ~GLibLoop() override;
  GLibLoop(const GLibLoop&) = delete;
  GLibLoop& operator=(const GLibLoop&) = delete;

  user::DWORD TickCount() const override;
  void Post(std::function<void()> task) override;
  void ArmTimer(user::HWND window, user::UINT_PTR id, user::UINT ms, user::TIMERPROC proc) override;
  bool DisarmTimer(user::HWND window, user::UINT_PTR id) override;
  void DropWindow(user::HWND window) override;

  size_t ArmedTimerCount() const { return timers_.size(); }
  size_t PendingTaskCount() const { return tasks_.size(); }
  // What timers and tasks threw and the loop stopped before GLib, for every
  // loop of the process (a callback may destroy the loop it runs on).
  static const host::ContainedFaults& Faults();

  struct TimerSource;
  struct TaskSource;

 private:
  friend struct TimerSource;
  friend struct TaskSource;
  using Key = std::pair<user::HWND, user::UINT_PTR>;
  void Remove(GSource* source);

  gint64 startUs_;
  std::map<Key, GSource*> timers_;
  std::set<GSource*> tasks_;
};

}  // namespace gtkhost
