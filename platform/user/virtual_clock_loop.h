#pragma once
// A deterministic event loop on a virtual clock, for tests, benchmarks and the
// command-line tool. Nothing happens until the clock is advanced: Advance fires
// every due timer in time order (ties in arming order), re-armed timers and
// posted tasks included, moving the clock to each firing time.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "platform/user/user.h"

namespace user {

class VirtualClockLoop final : public MessageLoop {
 public:
  VirtualClockLoop() = default;
  ~VirtualClockLoop() override;

  DWORD TickCount() const override { return static_cast<DWORD>(now_); }
  void Post(std::function<void()> task) override;
  void ArmTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc) override;
  bool DisarmTimer(HWND window, UINT_PTR id) override;
  void DropWindow(HWND window) override;

  uint64_t Now() const { return now_; }
  // Runs posted tasks, then fires timers due up to now + ms in order; the clock ends at now + ms.
  void Advance(uint64_t ms);
  // Runs posted tasks only (no time passes).
  void RunPosted();
  // Advances to the next due timer and fires it (and whatever is due at that time).
  // Returns false when no timer is armed.
  bool RunNextTimer();
  std::optional<uint64_t> NextDue() const;
  size_t ArmedTimerCount() const { return timers_.size(); }
  // The interval of an armed timer, if armed.
  std::optional<UINT> TimerInterval(HWND window, UINT_PTR id) const;

 private:
  struct Timer {
    UINT ms = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
    uint64_t seq = 0;  // arming order, breaks ties
  };
  using Key = std::pair<HWND, UINT_PTR>;
  bool FireOneDue(uint64_t limit);

  uint64_t now_ = 0;
  uint64_t seq_ = 0;
  std::map<Key, Timer> timers_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace user
