#pragma once
// Window handles, window timers and the event loop behind them. A timer is
// identified by (window, id); SetTimer on an existing id re-arms it. Timers are
// periodic until killed, and their callbacks run on the loop's thread.
#include <cstdint>
#include <functional>

namespace user {

using UINT = uint32_t;
using DWORD = uint32_t;
using UINT_PTR = uintptr_t;
using BOOL = int;

struct WindowObject;  // opaque
using HWND = WindowObject*;

inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT HTCAPTION = 2;

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

// An event loop that serves window timers and posted tasks.
class MessageLoop {
 public:
  // Windows still served by the loop are left without one: SetTimer on them then fails.
  virtual ~MessageLoop();
  // Milliseconds since the loop started (the "system time" handed to callbacks).
  virtual DWORD TickCount() const = 0;
  // Runs task on the loop thread later, between other callbacks.
  virtual void Post(std::function<void()> task) = 0;

  // Used by SetTimer / KillTimer; one armed timer per (window, id).
  virtual void ArmTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc) = 0;
  virtual bool DisarmTimer(HWND window, UINT_PTR id) = 0;
  // Called when a window goes away: drop all its timers.
  virtual void DropWindow(HWND window) = 0;
};

// A window handle served by a loop. The handle stays valid until destroyed.
HWND CreateWindowHandle(MessageLoop& loop);
void DestroyWindowHandle(HWND window);
bool IsWindow(HWND window);
MessageLoop* LoopOf(HWND window);
// Window-specific message handler (the GTK host maps WM_NCLBUTTONDOWN onto a move).
using MessageHandler = std::function<intptr_t(UINT message, uintptr_t wParam, intptr_t lParam)>;
void SetMessageHandler(HWND window, MessageHandler handler);

// Win32 semantics: returns id (nonzero) on success, 0 for an unknown window or id 0;
// an existing (window, id) is re-armed with the new interval and callback.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// Releases the mouse capture; SendMessageA delivers to the window's handler.
BOOL ReleaseCapture();
intptr_t SendMessageA(HWND window, UINT message, uintptr_t wParam, intptr_t lParam);
void SetReleaseCaptureHandler(std::function<void()> handler);

// Message box flags.
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_ICONCRITICAL = 0x10;

}  // namespace user
