// The timer binding: a registry of live bindings keyed by timer id, the one
// fixed callback that dispatches through it, and the control's
// MakeCallbackThunk / FreeCallbackThunk over them.
#include "anigif/animate/timer_binding.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "anigif/surface/ucAniGIF.h"
#include "platform/base/runtime_error.h"

namespace anigif {
namespace animate {
namespace {

size_t g_bindingObjects = 0;

struct Binding {
  Binding() { ++g_bindingObjects; }
  ~Binding() { --g_bindingObjects; }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

  uintptr_t target = 0;  // non-owning: the control releases the binding before it goes away
  int32_t ordinal = 0;
  int32_t paramCount = 0;
};

using Registry = std::unordered_map<uintptr_t, std::shared_ptr<Binding>>;

// Never destroyed: a control that outlives static destruction can still release its binding.
Registry& Bindings() {
  static Registry* registry = new Registry;
  return *registry;
}

host::ContainedFaults& Faults() {
  static host::ContainedFaults* faults = new host::ContainedFaults;
  return *faults;
}

Registry::iterator FindBlock(uintptr_t block) {
  Registry& bindings = Bindings();
  for (auto it = bindings.begin(); it != bindings.end(); ++it) {
    if (reinterpret_cast<uintptr_t>(it->second.get()) == block) return it;
  }
  return bindings.end();
}

}  // namespace

void BindingTimerProc(user::HWND window, user::UINT message, user::UINT_PTR id, user::DWORD time) {
  Registry& bindings = Bindings();
  auto found = bindings.find(id);
  if (found == bindings.end()) {
    // Released binding (or none ever): this timer has nobody to serve.
    user::KillTimer(window, id);
    return;
  }
  // Held for the whole call: a release from inside the call (a handler that
  // loads another GIF) drops the registry's reference, not this one.
  const std::shared_ptr<Binding> binding = found->second;
  auto* target = reinterpret_cast<ucAniGIF*>(binding->target);
  // Both tick methods take exactly the four arguments a timer passes.
  if (target == nullptr || binding->paramCount != kTimerParamCount) return;
  // Nothing may unwind into the system's message loop (a run-time error of
  // the tick, or whatever a host's event handler threw): the tick ends there.
  Faults().Run("timer tick", [&] {
    switch (binding->ordinal) {
      case kOrdinalTimerTick:
        target->TimerTick(window, message, id, time);
        break;
      case kOrdinalDeferredBuildTick:
        target->DeferredBuildTick(window, message, id, time);
        break;
      default:
        break;
    }
  });
}

const host::ContainedFaults& TimerFaults() {
  return Faults();
}

uintptr_t BindingEntry() {
  return reinterpret_cast<uintptr_t>(&BindingTimerProc);
}

uintptr_t NewBinding(uintptr_t id) {
  auto binding = std::make_shared<Binding>();
  const uintptr_t block = reinterpret_cast<uintptr_t>(binding.get());
  Bindings()[id] = std::move(binding);
  return block;
}

void StoreBindingData(uintptr_t block, const std::vector<uintptr_t>& data) {
  auto found = FindBlock(block);
  if (found == Bindings().end() || data.size() < kThunkDataSlots) return;
  Binding& binding = *found->second;
  binding.target = data[kSlotTarget];
  binding.ordinal = static_cast<int32_t>(data[kSlotOrdinal]);
  binding.paramCount = static_cast<int32_t>(data[kSlotParamCount]);
}

void ReleaseBinding(uintptr_t block) {
  auto found = FindBlock(block);
  if (found != Bindings().end()) Bindings().erase(found);
}

size_t LiveBindingCount() {
  return Bindings().size();
}

size_t BindingObjectCount() {
  return g_bindingObjects;
}

int32_t BoundOrdinal(uintptr_t id) {
  auto found = Bindings().find(id);
  return found == Bindings().end() ? 0 : found->second->ordinal;
}

}  // namespace animate

namespace {

// The two methods a timer can reach, both taking the four timer arguments.
bool HasTickMethod(int32_t Ordinal, int32_t ParamCount) {
  return (Ordinal == animate::kOrdinalTimerTick || Ordinal == animate::kOrdinalDeferredBuildTick) &&
         ParamCount == animate::kTimerParamCount;
}

std::string BindingErrorTitle() {
  return std::string("Error in ") + ucAniGIF::kTypeName + ".cb_Callback";
}

}  // namespace

uintptr_t ucAniGIF::MakeCallbackThunk(int32_t Ordinal, int32_t ParamCount, int32_t ThunkNo,
                                      ucAniGIF* Target, bool EnvCheck) {
  if (ThunkNo != 0) {
    host_.MsgBox(animate::kNoSuchThunkMessage, user::MB_ICONCRITICAL | user::MB_OK,
                 BindingErrorTitle());
    return 0;
  }
  if (Target == nullptr) Target = this;
  if (!HasTickMethod(Ordinal, ParamCount)) {
    host_.MsgBox(animate::kNoCallbackMessage, user::MB_ICONCRITICAL | user::MB_OK,
                 BindingErrorTitle());
    return 0;
  }
  if (ThunkBlock == 0) {
    ThunkData.assign(animate::kThunkDataSlots, 0);
    ThunkBlock = animate::NewBinding(TimerId());
  }
  ThunkData.resize(animate::kThunkDataSlots, 0);
  ThunkData[animate::kSlotTarget] = reinterpret_cast<uintptr_t>(Target);
  ThunkData[animate::kSlotOrdinal] = static_cast<uintptr_t>(Ordinal);
  // There is no development environment whose mode could hold the call back,
  // so the check has nothing to look at and the method is called directly.
  if (EnvCheck) ThunkData[animate::kSlotEnvMode] = 0;
  ThunkData[animate::kSlotParamCount] = static_cast<uintptr_t>(ParamCount);
  animate::StoreBindingData(ThunkBlock, ThunkData);
  return animate::BindingEntry();
}

void ucAniGIF::FreeCallbackThunk() {
  if (ThunkBlock == 0) return;
  // The timer goes with its binding, so no timer of this instance outlives it.
  if (TimerWindow != nullptr) user::KillTimer(TimerWindow, TimerId());
  animate::ReleaseBinding(ThunkBlock);
  ThunkBlock = 0;
  ThunkData.clear();
  ThunkData.shrink_to_fit();
  TimerCallback = 0;
}

}  // namespace anigif
