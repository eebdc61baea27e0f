// The virtual clock: microseconds of the game's own time, advanced only by what w16 models as
// taking time, never by the host. Tick counts, timers and message times all derive from it;
// the timers fire on ticks of an emulated PC timer chip (1,193,182 Hz / 65,536).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "w16/w16_imports.h"  // GetTickCount, SetTimer, KillTimer

inline constexpr uint32_t kW16TimerCount = 16;
// Bytes of a full w16_clock_save record.
inline constexpr uint32_t kW16ClockSaveBytes = 336;

// One timer, identified by the pair (window, id).
struct W16Timer {
  uint8_t active;
  uint8_t fired;          // a flag, not a count: missed periods fire once
  uint16_t window;
  uint16_t id;
  FarPtr procedure;       // 0 for none
  uint32_t period_ticks;  // at least 1
  uint32_t due_tick;
};

// What w16_take_timer hands out for one fired timer.
struct W16TimerFire {
  uint16_t window;
  uint16_t id;
  FarPtr procedure;
};

// Accepts a timer's window for the queue's window argument; nonzero to accept.
using W16TimerFilter = int32_t (*)(uint16_t window_argument, uint16_t timer_window);

uint64_t w16_virtual_us();
// Adds to the clock; when the timer-chip tick changes, marks due timers fired.
void w16_advance_clock(uint64_t us);
// Timer-chip ticks of a time: us x 1,193,182 / 65,536,000,000, truncated (64-bit).
uint64_t w16_us_to_ticks(uint64_t us);
// (ms x 1,193,182 + 65,535,999) / 65,536,000, at least 1.
uint32_t w16_ms_to_ticks(uint16_t ms);
// (n x 1000 + 59) / 60.
uint32_t w16_sixtieths_to_ms(uint16_t sixtieths);
// The GetTickCount value now, without side effects.
uint32_t w16_tick_count();
uint32_t w16_ticks_now();
uint32_t w16_active_timer_count();
uint32_t w16_tick_base();

// The active entry of the pair, or null.
const W16Timer* w16_find_timer(uint16_t window, uint16_t id);
// 1 with the first fired timer that the filter accepts (any timer with any_window set); the
// remove flag clears its fired flag. 0 when there is none.
int32_t w16_take_timer(int32_t any_window, uint16_t window_argument, W16TimerFilter filter, W16TimerFire* out,
                       int32_t remove);
// Removes every timer of the window; window 0 does nothing.
void w16_kill_window_timers(uint16_t window);

// Clock 0, the tick-count offset in milliseconds, next automatic id 2, every timer cleared.
void w16_clock_reset(uint32_t tick_offset_ms);
// Little-endian: clock (8), offset (4), next id (4), then 20 bytes per timer; each byte only
// while it fits. The number of bytes written.
uint32_t w16_clock_save(uint8_t* buffer, uint32_t length);
