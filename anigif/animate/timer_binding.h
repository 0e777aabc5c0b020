#pragma once
// The timer binding: how a window timer finds the one control instance and the
// one of its two tick methods that it serves.
//
// The system timer calls a plain function with (window, message, id, time).
// Every binding uses the same fixed callback, BindingTimerProc; it looks the
// timer id (the owning control's address) up in a registry of live bindings
// and calls TimerTick or DeferredBuildTick on the binding's target. The target
// and the method are read at every call, so re-targeting a binding takes effect
// at once, also for a timer that is already armed.
//
// A binding released while a call through it is in progress stays alive until
// that call returns (the callback holds a reference for the duration of the
// call); a timer that fires for a released binding does nothing and is killed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/contained_faults.h"
#include "platform/user/user.h"

namespace anigif::animate {

// Which method a binding calls; numbered from the end of the control's method table.
inline constexpr int32_t kOrdinalTimerTick = 1;
inline constexpr int32_t kOrdinalDeferredBuildTick = 2;
// The number of 32-bit arguments a window timer passes.
inline constexpr int32_t kTimerParamCount = 4;

// Slots of the control's ThunkData.
inline constexpr size_t kSlotTarget = 0;   // address of the target control
inline constexpr size_t kSlotOrdinal = 1;  // method ordinal (1 or 2)
inline constexpr size_t kSlotEnvMode = 2;  // development-environment check: none here, always 0
inline constexpr size_t kSlotParamCount = 3;
inline constexpr size_t kThunkDataSlots = 4;

// The messages shown when no target can be bound, and their title.
inline constexpr const char* kNoSuchThunkMessage = "nThunkNo doesn't exist.";
inline constexpr const char* kNoCallbackMessage = "Callback address not found.";

// The one callback every binding hands to SetTimer.
void BindingTimerProc(user::HWND window, user::UINT message, user::UINT_PTR id, user::DWORD time);

// What the ticks threw and BindingTimerProc stopped before the message loop.
const host::ContainedFaults& TimerFaults();

// The entry address a successful MakeCallbackThunk returns (nonzero).
uintptr_t BindingEntry();

// Creates a fresh binding for timer id (replacing any earlier one) and returns
// its handle (nonzero), which the control keeps in ThunkBlock.
uintptr_t NewBinding(uintptr_t id);

// Copies the control's ThunkData (target, ordinal, parameter count) into the
// binding whose handle is block; the next call through it uses the new values.
void StoreBindingData(uintptr_t block, const std::vector<uintptr_t>& data);

// Releases the binding whose handle is block. A call in progress through it
// keeps the binding alive until it returns; later firings find nothing.
void ReleaseBinding(uintptr_t block);

// ---- Inspection for tests ----
// Bindings registered under a timer id (0 or 1 per id).
size_t LiveBindingCount();
// Binding objects still in memory: live ones plus released ones that a call
// in progress still holds.
size_t BindingObjectCount();
// The ordinal of the live binding of timer id, 0 when there is none.
int32_t BoundOrdinal(uintptr_t id);

}  // namespace anigif::animate
