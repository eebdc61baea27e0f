// The host's side of a game menu shown as a system menu: while the system's menu loop blocks the
// main thread, the Win16 menus' keep-alive step runs once before the loop opens and then on every
// tick of a 15 ms host timer, so the game's timers and painting go on; the step's refusal (the
// game quit, its window went or lost the capture) ends the system's menu. Meanwhile the host pump
// leaves the queue to the menu loop.
#pragma once
#include <cstdint>

// Without the Win16 layer nothing needs keeping alive: the menu may stay open.
inline int32_t host_native_menu_unset_step() { return 1; }

// What the host calls of the Win16 menus; filled by the layer that owns them.
struct HostNativeMenuRoutines {
  // One keep-alive step: 1 while the host's menu may stay open, 0 to close it.
  int32_t (*keep_alive_step)() = host_native_menu_unset_step;
};
inline HostNativeMenuRoutines host_native_menu_routines;  // the table in force

inline constexpr uint64_t kHostMenuKeepAliveTimer = 20045;
inline constexpr uint32_t kHostMenuKeepAliveMs = 15;

// Runs a system menu loop (run with its context) for window under the keep-alive step; run's
// result (the chosen command), or 0 without running it when the first step refuses.
uint32_t host_native_menu_run(void* window, uint32_t (*run)(void* window, void* context), void* context);
// 1 while host_native_menu_run runs its loop.
int32_t host_native_menu_open();
// A window procedure's WM_TIMER: for the keep-alive timer one step, ending the menu when it
// refuses, and 1; 0 for any other timer.
int32_t host_native_menu_timer(uint64_t timer_id);

// The system beneath: Win32 in win/, nothing in posix/; tests assign their own routines and put
// host_native_menu_ops_default() back after.
struct HostNativeMenuOps {
  // Starts (on 1) or kills (0) the keep-alive timer of window.
  void (*timer)(void* window, int32_t on);
  // Ends the system menu loop in progress.
  void (*end_menu)();
};
const HostNativeMenuOps& host_native_menu_ops_default();
HostNativeMenuOps& host_native_menu_ops();
