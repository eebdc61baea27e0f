// The host event ring between the window's input translation and the Win16 layer's input pump,
// the pass over the host's message queue, the pacing wait against the host clock and the modal
// loop of a presentation's own saved-game screen. Main thread only: the ring has no lock.
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "host/host_interface.h"  // the slots the ring's host actions report to

inline constexpr int32_t kHostRingSlots = 1024;  // one slot stays free: at most 1023 events
// host_event_ring_pop passes over the host's queue at most once in this many microseconds of the
// performance counter.
inline constexpr uint64_t kHostPopPumpEveryUs = 1000;

// ---- the ring
// Appends one event; a full ring drops it, counts it and says so once on the debugger output.
void host_event_ring_push(const InputEvent& event);
// The oldest event without pumping: 1 with it, 0 when the ring is empty.
int32_t host_event_ring_take(InputEvent* out);
int32_t host_event_ring_count();
uint32_t host_event_ring_drops();
// Empties the ring and forgets the drops (a fresh run, and tests).
void host_event_ring_reset();

// Pushes the batch's events in order, then carries out its capture request and its action.
void host_deliver_input(const InputBatch* batch);
// What host_input_pop runs once the ring is installed: one pump pass (unless the last one of a
// pop was less than kHostPopPumpEveryUs ago) and the window-choice upkeep, then the oldest
// event: 1 with it, 0 when the ring is empty.
int32_t host_event_ring_pop(InputEvent* out);
// What host_pace runs once installed: returns when the host clock is within 500 microseconds
// of the target, an event is queued or the clock is paused; otherwise waits and, when the queue
// woke the wait, pumps.
void host_pace_wait(uint64_t target_us);
// Puts host_event_ring_pop and host_pace_wait into host_input_routines and host_pace_routines.
void host_ring_install();

// One pass over the host's message queue (the platform's pump through host_ring_ops).
void pump_host_messages();
// The performance counter in microseconds.
uint64_t host_qpc_us();

// The modal loop of a presentation's saved-game screen in place of a file dialog; mode 0 opens a
// game, any other saves one. 1 with a 13-byte name (the last forced to 0) in name_out, 0 when the
// screen ended without one, -1 when no screen started or it could not go on.
int32_t host_file_screen_loop(int32_t mode, char* name_out);

// ---- the platform beneath: Win32 in win/, least bodies in posix/; tests assign their own
// routines and put host_ring_ops_default() back after.
struct HostRingOps {
  // One pass of the host message pump: key-downs of the host window to host_key_down, a quit
  // message to one close request, the rest dispatched.
  void (*pump)();
  // Waits up to delta_us for any input or message, on the high-resolution timer when there is
  // one, else on a millisecond time-out. 1 when it ended on its time, 0 when the queue woke it
  // (or the wait failed).
  int32_t (*wait)(uint64_t delta_us);
  // Waits up to ms milliseconds for any input or message.
  void (*wait_ms)(uint32_t ms);
  uint64_t (*qpc_us)();
  // 1 take the mouse capture for the host window, 2 release it when the host window holds it.
  void (*capture)(int32_t request);
  // The host window's own services, filled by the window when it exists.
  void (*toggle_full_screen)();
  void (*exit_request)(int32_t kind);  // default: host_exit (0) when no host dialog is open
  void (*refresh_system_menu)();
  // The window's upkeep once the pump found the queue empty (cursor, title-bar colours).
  void (*after_pump)();
  // For the speed log: the main thread's processor time (kernel and user), and how long ago the
  // system queued the message being handled (for a key-down the pump hands over, that key-down).
  uint64_t (*thread_cpu_us)();
  int64_t (*message_age_us)();
};
const HostRingOps& host_ring_ops_default();
// The exit request until the host window puts host_exit_request (host_exit.h) in its place:
// the run ends (code 0) unless a host dialog is open.
void host_exit_request_least(int32_t kind);
HostRingOps& host_ring_ops();

// The host window the pump and the translator's queue look-ahead work on (an HWND on Windows);
// the window sets it when made and clears it when gone.
void host_input_attach_window(void* window);
void* host_input_window();
