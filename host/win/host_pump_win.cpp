// The Win32 side of the event ring: the pass over the thread's message queue, the pacing wait on
// a high-resolution waitable timer (or a millisecond time-out where there is none), the
// microsecond counter and the mouse capture of the host window.
#include <windows.h>

#include "host/host_ring.h"
#include "host/host_translate.h"
#include "host/native/nw_input.h"
#include "host/native/nw_menu.h"
#include "host/native/nw_table.h"

namespace {
HWND host_hwnd() { return static_cast<HWND>(host_input_window()); }

// Wakes on every kind of input, pointer and touch included.
constexpr DWORD kWakeMask = QS_ALLINPUT
#ifdef QS_TOUCH
                            | QS_TOUCH
#endif
#ifdef QS_POINTER
                            | QS_POINTER
#endif
    ;

// The key-down the pump hands to the translator: its character look-ahead takes further
// messages, after which the system's "current message" is no longer the key-down.
struct KeyDownTime {
  bool set = false;
  DWORD time = 0;
};
KeyDownTime g_key_down_time;

// While a click on the native game menu bar is fresh, input stays queued for the system's menu
// tracking: only posted, paint and sent messages are taken.
UINT pump_filter() { return nw_menu_click_pending() ? (PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE) : 0; }

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | pump_filter())) {
    if (msg.message == WM_QUIT) {
      InputBatch batch;
      host_close_input(&batch);
      host_deliver_input(&batch);
      continue;
    }
    // The translator translates the key-downs it handles itself; dispatched, they would reach
    // the default window procedure and open the system menu on Alt or F10.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.hwnd != nullptr &&
        msg.hwnd == host_hwnd()) {
      g_key_down_time = KeyDownTime{true, msg.time};
      host_key_down(msg.message, msg.wParam, msg.lParam);
      g_key_down_time = KeyDownTime{};
      continue;
    }
    DispatchMessageW(&msg);
  }
  host_ring_ops().after_pump();
}

HANDLE pace_timer() {
  static bool made = false;
  static HANDLE timer = nullptr;
  if (!made) {
    made = true;
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  }
  return timer;
}

DWORD wait_for_ms(uint32_t ms) { return MsgWaitForMultipleObjectsEx(0, nullptr, ms, kWakeMask, MWMO_INPUTAVAILABLE); }

void wait_ms(uint32_t ms) { wait_for_ms(ms); }

int32_t wait(uint64_t delta_us) {
  HANDLE timer = pace_timer();
  if (timer != nullptr) {
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(delta_us * 10);  // relative, in 100 ns
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      // The timer is the first object: WAIT_OBJECT_0 + 1 is the queue.
      return MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, kWakeMask, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
    }
  }
  return wait_for_ms(static_cast<uint32_t>(delta_us / 1000)) == WAIT_TIMEOUT;
}

uint64_t qpc_us() {
  static LONGLONG frequency = 0;
  if (frequency == 0) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    frequency = f.QuadPart > 0 ? f.QuadPart : 1;
  }
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  const LONGLONG counter = c.QuadPart;
  if (frequency == 10'000'000 && counter >= 0) return static_cast<uint64_t>(counter / 10);
  // Whole seconds and the rest apart, so that long uptimes do not overflow.
  return static_cast<uint64_t>((counter % frequency) * 1'000'000 / frequency) +
         static_cast<uint64_t>(counter / frequency) * 1'000'000;
}

// The capture goes to the mirrored window a press came through, so that its drag stays with it.
void capture(int32_t request) {
  HWND window = host_hwnd();
  if (window == nullptr) return;
  if (request == 1) {
    HWND source = static_cast<HWND>(nw_input_source());
    SetCapture(source != nullptr ? source : window);
  } else if (request == 2) {
    HWND holder = GetCapture();
    if (holder != nullptr && (holder == window || nw_is_mirrored_window(holder))) ReleaseCapture();
  }
}

uint64_t thread_cpu_us() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  const auto units = [](const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return (units(kernel) + units(user)) / 10;  // 100 ns units
}

int64_t message_age_us() {
  const DWORD time = g_key_down_time.set ? g_key_down_time.time : static_cast<DWORD>(GetMessageTime());
  // Both are the millisecond tick count, which wraps: the difference is read signed.
  return static_cast<int64_t>(static_cast<int32_t>(GetTickCount() - time)) * 1000;
}

void nothing() {}
}  // namespace

const HostRingOps& host_ring_ops_default() {
  static const HostRingOps ops{
      .pump = pump,
      .wait = wait,
      .wait_ms = wait_ms,
      .qpc_us = qpc_us,
      .capture = capture,
      .toggle_full_screen = nothing,
      .exit_request = host_exit_request_least,
      .refresh_system_menu = nothing,
      .after_pump = nothing,
      .thread_cpu_us = thread_cpu_us,
      .message_age_us = message_age_us,
  };
  return ops;
}
