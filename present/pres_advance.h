// The advance: the controller's heartbeat, run from w16's per-tick hook. It applies the style
// changes the user asked for, steps every presentation's own animation (those not shown at a
// lower rate), drives the Birth sequence, the Modern pack and startup screens, keeps the pointer,
// the zoom layer and the compositor in step, and decides whether a new picture must be composed
// and shown, at most once per refresh period of the host's monitor. Main thread only, under the
// core reentry flag.
#pragma once
#include <cstdint>

#include "host/host_input.h"

inline constexpr uint32_t kPresFrameIntervalUs = 16667;

// The advance with section timing and the magnified redraw around it.
void pres_advance_now(uint64_t core_us);
// Forces a present: the advance runs as if the last present were long ago.
void pres_advance_after_startup(uint64_t core_us);
void pres_advance(uint64_t core_us);
// Mode 1: the presentations run on the host clock; the interval between presents (0: 16667).
void pres_set_timing(int32_t mode, uint32_t interval_us);
void pres_timing(int32_t* mode, uint32_t* interval_us);
// The host clock with the own clock on, else the core time.
uint64_t pres_now_us(uint64_t core_us);
// With the own clock on: 1 while the game's layout is held, else 0; -1 with it off.
int32_t pres_own_clock_held();
int32_t pres_present_due();
// The input router's note of an event that reached the presentations.
void pres_note_input(const InputEvent* event);
void pres_set_focus(int32_t flag);
int32_t pres_has_focus();
// With the own clock on: the next presents wait twice (four times when the game sleeps less
// than presenting costs) what the present of the advance at clock took, at most 200 ms.
void pres_backoff_update(uint64_t advance_us);
// The advance's fields back to their state after the controller reset.
void pres_advance_reset();
