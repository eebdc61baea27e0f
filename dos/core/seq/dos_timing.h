// The frame clock of one DOS engine instance: its display refresh in timer ticks and the stretch
// between the DOS program's timer ticks and frames, with the arithmetic that turns steps, speeds
// and ticks into frames. Frames are unsigned 32-bit counts from a sequence's start; every due
// frame made here is capped at kDosFrameCap, and kDosNever means a wait no time ends.
#pragma once
#include <cstdint>

#include "host/host_pc_timer.h"

struct DosEngine;

inline constexpr uint32_t kDosNever = 0xFFFFFFFFu;
inline constexpr uint32_t kDosFrameCap = 0x1FFFFFFFu;
// What an instance counts with until its first reset sets its own.
inline constexpr uint32_t kDosDefaultRefreshTicks = 17024;
inline constexpr int32_t kDosDefaultTickStretch = 7;

struct DosTiming {
  uint32_t refresh_ticks;  // PIT ticks a display frame; never 0
  int32_t tick_stretch;    // s frames for every s - 1 timer ticks; 0: a tick is a frame
};

void dos_timing_init(DosEngine* engine);
uint32_t dos_refresh_ticks(const DosEngine* engine);
// 0 gives the default period.
void dos_set_refresh_ticks(DosEngine* engine, uint32_t ticks);
// 1 gives the default stretch; anything else is kept as it is.
void dos_set_tick_stretch(DosEngine* engine, int32_t stretch);

// The frame at which a wait of n timer ticks counted from start ends: now for n <= 0, never from
// a start of kDosNever, and never earlier than now.
uint32_t dos_due_after_ticks(const DosEngine* engine, uint32_t now, uint32_t start, int32_t n);
// The timer ticks in a number of frames.
uint32_t dos_unstretch(const DosEngine* engine, uint32_t frames);
uint32_t dos_due_add_frames(uint32_t due, int32_t n);
// A palette fade takes six frames a step; the DOS program kept the step count in a byte.
uint32_t dos_fade_frames(uint32_t steps);
// The level 0 to 0xFFFF after step a of b.
uint32_t dos_fade_level(uint32_t a, uint32_t b);
// Frames of a dissolve of the 64,000 pixels of a page at the speed; 0 for speed 0.
uint32_t dos_dissolve_frames(uint16_t speed);
// Whole periods from start to the earlier of end (kDosNever: no end) and now.
uint32_t dos_periods_elapsed(uint32_t start, uint32_t end, uint8_t period, uint32_t now);
