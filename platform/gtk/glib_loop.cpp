/*
 * Runs window timers and posted tasks as sources on GLib's default main context. Each source in
 * timers_ or tasks_ carries one reference owned by the loop, and its callback data is freed by
 * GLib through the source's Free function. Timers repeat until disarmed, while a task runs once
 * and takes itself out of tasks_ first. Exceptions from callbacks are contained here, so they do
 * not unwind through GLib.
 */
#include "platform/gtk/glib_loop.h"

#include <algorithm>

namespace gtkhost {

namespace {
host::ContainedFaults& LoopFaults() {
  static host::ContainedFaults* faults = new host::ContainedFaults;
  return *faults;
}
}  // namespace

const host::ContainedFaults& GLibLoop::Faults() {
  return LoopFaults();
}

struct GLibLoop::TimerSource {
  GLibLoop* loop;
  user::HWND window;
  user::UINT_PTR id;
  user::TIMERPROC proc;

  static gboolean Fire(gpointer data) {
    // Copies first: the callback may kill or re-arm this timer, which destroys its source.
    const auto* self = static_cast<const TimerSource*>(data);
    const user::HWND window = self->window;
    const user::UINT_PTR id = self->id;
    const user::TIMERPROC proc = self->proc;
    // Taken before the callback, which may destroy this source and its data.
    const user::DWORD now = self->loop->TickCount();
    LoopFaults().Run("timer", [&] {
      if (proc != nullptr) {
        proc(window, user::WM_TIMER, id, now);
      } else {
        user::SendMessageA(window, user::WM_TIMER, id, 0);
      }
    });
    // Keeps the timer periodic; if the callback has disarmed it, the source is already destroyed
    // and this value does not revive it.
    return G_SOURCE_CONTINUE;
  }
  static void Free(gpointer data) { delete static_cast<TimerSource*>(data); }
};

struct GLibLoop::TaskSource {
  GLibLoop* loop;
  std::function<void()> task;
  GSource* source = nullptr;

  static gboolean Run(gpointer data) {
    auto* self = static_cast<TaskSource*>(data);
    // Forget the source before running, so a task that destroys the loop leaves nothing to remove.
    self->loop->tasks_.erase(self->source);
    // Gives up the loop's reference; GLib holds its own during the dispatch, so the source and
    // self stay alive for the lines below.
    g_source_unref(self->source);
    std::function<void()> task = std::move(self->task);
    LoopFaults().Run("posted task", task);
    return G_SOURCE_REMOVE;
  }
  static void Free(gpointer data) { delete static_cast<TaskSource*>(data); }
};

GLibLoop::GLibLoop() : startUs_(g_get_monotonic_time()) {}

GLibLoop::~GLibLoop() {
  for (auto& [key, source] : timers_) Remove(source);
  timers_.clear();
  for (GSource* source : tasks_) Remove(source);
  tasks_.clear();
}

void GLibLoop::Remove(GSource* source) {
  // Destroying detaches the source, so it fires no more; the unref then drops the reference kept
  // in timers_ or tasks_.
  g_source_destroy(source);
  g_source_unref(source);
}

user::DWORD GLibLoop::TickCount() const {
  // Milliseconds since the loop was made; as a 32-bit count it wraps to 0 after about 49.7 days.
  return static_cast<user::DWORD>((g_get_monotonic_time() - startUs_) / 1000);
}

void GLibLoop::Post(std::function<void()> task) {
  if (!task) return;
  auto* data = new TaskSource{this, std::move(task)};
  GSource* source = g_idle_source_new();
  data->source = source;
  g_source_set_callback(source, &TaskSource::Run, data, &TaskSource::Free);
  tasks_.insert(source);
  g_source_attach(source, nullptr);
}

void GLibLoop::ArmTimer(user::HWND window, user::UINT_PTR id, user::UINT ms, user::TIMERPROC proc) {
  // A window and id name one timer at most, so arming again replaces the old interval and
  // callback.
  DisarmTimer(window, id);
  // A 0 ms timer waits 1 ms, as on the virtual clock: it must not starve the loop.
  GSource* source = g_timeout_source_new(std::max<user::UINT>(ms, 1));
  g_source_set_callback(source, &TimerSource::Fire, new TimerSource{this, window, id, proc},
                        &TimerSource::Free);
  timers_[Key{window, id}] = source;
  g_source_attach(source, nullptr);
}

bool GLibLoop::DisarmTimer(user::HWND window, user::UINT_PTR id) {
  auto found = timers_.find(Key{window, id});
  if (found == timers_.end()) return false;
  GSource* source = found->second;
  timers_.erase(found);
  Remove(source);
  return true;
}

void GLibLoop::DropWindow(user::HWND window) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->first.first == window) {
      Remove(it->second);
      // erase returns the next entry, which keeps the iteration valid while entries are removed.
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace gtkhost
