// The virtual-clock loop: time moves only when a caller advances it, and every
// due timer fires in (due time, arming order) order with the clock set to its
// due time, so timing can be tested exactly and without sleeping.
#include "platform/user/virtual_clock_loop.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace user {
namespace {

// A 0 ms timer waits 1 ms: re-arming it at the same instant would keep Advance from ever ending.
uint64_t Period(UINT ms) {
  return std::max<uint64_t>(ms, 1);
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

}  // namespace

VirtualClockLoop::~VirtualClockLoop() = default;

void VirtualClockLoop::Post(std::function<void()> task) {
  if (task) posted_.push_back(std::move(task));
}

void VirtualClockLoop::ArmTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc) {
  Timer& timer = timers_[Key{window, id}];
  timer.ms = ms;
  timer.proc = proc;
  timer.due = SaturatingAdd(now_, Period(ms));
  timer.seq = seq_++;
}

bool VirtualClockLoop::DisarmTimer(HWND window, UINT_PTR id) {
  return timers_.erase(Key{window, id}) != 0;
}

void VirtualClockLoop::DropWindow(HWND window) {
  std::erase_if(timers_, [window](const auto& entry) { return entry.first.first == window; });
}

void VirtualClockLoop::RunPosted() {
  while (!posted_.empty()) {
    std::function<void()> task = std::move(posted_.front());
    posted_.pop_front();
    task();
  }
}

std::optional<uint64_t> VirtualClockLoop::NextDue() const {
  std::optional<uint64_t> next;
  for (const auto& [key, timer] : timers_) {
    if (!next || timer.due < *next) next = timer.due;
  }
  return next;
}

std::optional<UINT> VirtualClockLoop::TimerInterval(HWND window, UINT_PTR id) const {
  auto found = timers_.find(Key{window, id});
  if (found == timers_.end()) return std::nullopt;
  return found->second.ms;
}

bool VirtualClockLoop::FireOneDue(uint64_t limit) {
  auto first = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    const Timer& t = it->second;
    if (t.due > limit) continue;
    if (first == timers_.end() || t.due < first->second.due ||
        (t.due == first->second.due && t.seq < first->second.seq)) {
      first = it;
    }
  }
  if (first == timers_.end()) return false;

  const Key key = first->first;
  const TIMERPROC proc = first->second.proc;
  now_ = std::max(now_, first->second.due);
  // Periodic: the next firing is set before the callback, which may kill or re-arm it.
  first->second.due = SaturatingAdd(now_, Period(first->second.ms));

  if (proc != nullptr) {
    proc(key.first, WM_TIMER, key.second, TickCount());
  } else {
    SendMessageA(key.first, WM_TIMER, key.second, 0);
  }
  RunPosted();
  return true;
}

void VirtualClockLoop::Advance(uint64_t ms) {
  RunPosted();
  const uint64_t target = SaturatingAdd(now_, ms);
  while (FireOneDue(target)) {
  }
  now_ = std::max(now_, target);
  RunPosted();
}

bool VirtualClockLoop::RunNextTimer() {
  RunPosted();
  std::optional<uint64_t> due = NextDue();
  if (!due) return false;
  Advance(*due - now_);
  return true;
}

}  // namespace user
