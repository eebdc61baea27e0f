// The step sequencer: a DosSequencePlayer plays one stretch of the DOS program's code as a step
// routine that it enters again whenever the wait the last step set has ended, against the
// engine's virtual time in microseconds counted as frames of the instance's refresh since the
// sequence's start. While a player waits its palette cycles, fade and dissolve go on frame by
// frame (dos_seq_effects). Every step is reported to an observer with the place in the DOS
// program it reproduces. No wall clock, no allocation; a player is not re-entrant.
#pragma once
#include <cstdint>

#include "dos/draw/dos_dissolve.h"
#include "dos/draw/dos_palette.h"

struct DosEngine;
struct DosScreen;
struct DosSequencePlayer;

// The place in the DOS program a step reproduces ("O7:05A4", "OVL09:1D76", "R:0D12:0483"), carried
// unchanged into the report; null reports "-".
using DosPlaceMark = const char*;

// Built on the stack for one report and alive only during the observer's call.
struct DosStepReport {
  const char* name;
  DosPlaceMark mark;
  uint8_t id;
  uint32_t frame;
  uint64_t time;
  int32_t value;
};

// Its result is not used.
using DosStepObserver = void (*)(void* data, const DosStepReport* report);
// Non-zero after setting exactly one wait: entered again when it ends; 0: the sequence ended.
using DosStepRoutine = int32_t (*)(DosSequencePlayer* player, int32_t reason);

// One palette cycle of a player, numbered 1 to 8.
struct DosCycleSlot {
  DosPaletteCycle cycle;
  uint8_t speed;         // frames a step; 0: never turns
  uint8_t running;
  int8_t direction;      // 1 forward (colours up the range), -1 backward
  uint32_t start_frame;  // steps fall on start_frame + k x speed
};

// The palettes a fade runs between. Players sharing one must not fade at the same time.
struct DosFadeBuffer {
  uint8_t used;  // 0 until the first fade; a fresh buffer starts its first fade a frame later
  DosPalette source;
  DosPalette target;
};

enum : uint8_t {
  kDosSeqIdle = 0,
  kDosSeqRunning = 1,
  kDosSeqHolding = 2,
  kDosSeqEnded = 3,
  kDosSeqStopped = 4,
};

// Why the step routine was entered.
enum : int32_t {
  kDosSeqStart = 0,
  kDosSeqTimeCame = 1,
  kDosSeqKeyQueued = 2,
  kDosSeqKeyPassed = 3,
  kDosSeqFinishing = 4,
};

// The waits a step sets, by the primitive that sets each.
enum : uint8_t {
  kDosWaitNone = 0,
  kDosWaitFrames = 1,     // dos_seq_wait, dos_seq_wait_until
  kDosWaitTick = 2,
  kDosWaitTickKey = 3,
  kDosWaitKeyStep = 4,
  kDosWaitDue = 5,
  kDosWaitDissolve = 6,
  kDosWaitFade = 7,
  kDosWaitKey = 8,
  kDosWaitHold = 9,
  kDosWaitFrameKey = 10,
};

enum : uint8_t {
  kDosWaitSkippable = 0x01,
  kDosWaitKeyEnds = 0x02,     // a passed key ends it (marked, or a hold)
  kDosWaitKeysBefore = 0x80,  // keys were queued when the key-step wait began
};

inline constexpr int32_t kDosSeqKeys = 8;
inline constexpr int32_t kDosSeqCycleSlots = 8;
inline constexpr int32_t kDosSeqStepVariables = 372;
// Step entries one advance or finish may make before the sequence counts as runaway.
inline constexpr int32_t kDosSeqPassLimit = 65536;

struct DosSeqFade {
  uint8_t active;
  uint32_t start_frame;
  uint32_t frames;
};

struct DosSeqDissolve {
  DosDissolve dissolve;
  uint8_t active;
  uint32_t start_frame;
  uint32_t end_frame;
};

// Owned by its screen module for the module's life; every run starts at dos_seq_start.
struct DosSequencePlayer {
  uint8_t id;            // copied into every report
  uint8_t state;         // kDosSeqIdle ...
  uint8_t entry_reason;  // kDosSeqStart ...
  uint8_t finishing;     // dos_seq_finish is running the sequence forward
  uint8_t in_step;       // the step routine runs: the primitives work only then
  uint16_t step_number;  // the step routine's own
  uint64_t start_time;   // frame 0
  uint64_t now;
  uint32_t frame;        // frames since the start at now
  int32_t tune_mark;     // frame of the last dos_seq_tune, the origin of tick waits; -1 none
  uint32_t tune_number;
  uint8_t wait_kind;     // kDosWaitNone ...
  uint8_t wait_flags;    // kDosWaitSkippable ...
  int32_t due_frame;     // the wait ends by time at this frame; -1 never
  uint32_t wait_start_frame;
  uint64_t wait_start_time;
  uint32_t key_step_period;
  uint32_t key_step_count;
  uint64_t oldest_key_time;  // all ones with the queue empty
  int16_t oldest_key;        // -1 with the queue empty
  uint8_t key_count;
  uint64_t key_times[kDosSeqKeys];  // oldest first
  int16_t keys[kDosSeqKeys];
  DosCycleSlot cycles[kDosSeqCycleSlots];  // slots 1 to 8
  DosSeqFade fade;
  DosSeqDissolve dissolve;
  DosStepRoutine routine;
  DosScreen* screen;            // the effects' palette and pages; not owned
  DosFadeBuffer* fade_buffer;   // not owned; the instance's shared one when given none
  void* data;                   // the module's, for the step routine
  DosStepObserver observer;     // null: silent
  void* observer_data;
  uint8_t step_variables[kDosSeqStepVariables];  // zeroed at every start
  DosEngine* engine;            // whose clock and notes the player keeps
};

// What the sequencer keeps of an instance: the fade buffer of the players given none and the
// engine-wide observer behind the forwarder.
struct DosSeqShared {
  DosFadeBuffer fade_buffer;
  DosStepObserver observer;
  void* observer_data;
};

// ---- the engine-wide observer
// The observer the modules give their players, with the engine as its data: it hands every report
// on to the engine's observer. With none set the players do not even build their reports.
void dos_seq_forward(void* engine, const DosStepReport* report);
void dos_seq_set_engine_observer(DosEngine* engine, DosStepObserver observer, void* data);

// ---- driving a player (never from inside its own step routine)
void dos_seq_init(DosEngine* engine, DosSequencePlayer* player, DosStepRoutine routine, DosScreen* screen,
                  DosFadeBuffer* fade_buffer, void* data);
void dos_seq_set_observer(DosSequencePlayer* player, DosStepObserver observer, void* data);
// Starts the run anew from any state; a first wait already due is taken before it returns.
void dos_seq_start(DosSequencePlayer* player, uint8_t id, uint64_t time);
// Runs the sequence to the time; an earlier time than now does nothing.
void dos_seq_advance(DosSequencePlayer* player, uint64_t time);
// Queues a key for the key waits (8 at most; more are dropped).
void dos_seq_queue_due(DosSequencePlayer* player, uint64_t time, uint16_t key);
// Passes a key to a hold or a wait marked to end by one; the key is not queued.
void dos_seq_key(DosSequencePlayer* player, uint64_t time);
void dos_seq_abandon(DosSequencePlayer* player, uint64_t time);
// Runs on at once through the skippable waits and stops at the first one that is not.
void dos_seq_finish(DosSequencePlayer* player, uint64_t time);
int32_t dos_seq_running(const DosSequencePlayer* player);
int32_t dos_seq_has_steps(const DosSequencePlayer* player);
// Timer ticks since the last tune; 0 before one.
uint32_t dos_seq_elapsed(const DosSequencePlayer* player);
// A report of the step routine's own, allowed at any time.
void dos_seq_report(DosSequencePlayer* player, const char* name, DosPlaceMark mark, int32_t value);
// A screen module's own report outside its players (kind 1, count 0) to its observer; none: nothing.
void dos_seq_notify(DosStepObserver observer, void* data, const char* name, DosPlaceMark mark, uint64_t time,
                    int32_t value);

// ---- step primitives (only while the step routine runs; else note 22 and nothing)
void dos_seq_wait(DosSequencePlayer* player, int32_t n, DosPlaceMark mark);
void dos_seq_wait_until(DosSequencePlayer* player, uint32_t frame, DosPlaceMark mark);
// Tick waits count from the last tune: before one they never end by time.
void dos_seq_wait_tick(DosSequencePlayer* player, int32_t n, DosPlaceMark mark);
void dos_seq_wait_tick_key(DosSequencePlayer* player, int32_t n, DosPlaceMark mark);
// n x m frames, cut short to the end of the period a queued key falls in.
void dos_seq_wait_key_step(DosSequencePlayer* player, uint32_t n, uint32_t m, DosPlaceMark mark);
void dos_seq_wait_due(DosSequencePlayer* player, int32_t n, DosPlaceMark mark);
void dos_seq_wait_key(DosSequencePlayer* player, DosPlaceMark mark);
void dos_seq_hold(DosSequencePlayer* player, DosPlaceMark mark);
// kDosNever: only a key ends it.
void dos_seq_wait_frame_key(DosSequencePlayer* player, uint32_t frame, DosPlaceMark mark);
// Plays no sound: the music is the game's own.
void dos_seq_tune(DosSequencePlayer* player, uint32_t n, DosPlaceMark mark);
// The oldest queued key, or -1.
int16_t dos_seq_getkey(DosSequencePlayer* player, DosPlaceMark mark);
void dos_seq_flush(DosSequencePlayer* player, DosPlaceMark mark);
// Both work on the wait the step has just set.
void dos_seq_skippable(DosSequencePlayer* player);
void dos_seq_mark_key_wait(DosSequencePlayer* player);
// Slot n (1-8) from the screen's palette entries first to last; 0 when refused.
int32_t dos_seq_cycle_setup(DosSequencePlayer* player, int32_t n, int32_t speed, int32_t first, int32_t last,
                            DosPlaceMark mark);
// Slot abs(n) turns forward for n > 0, backward for n < 0.
void dos_seq_cycle_start(DosSequencePlayer* player, int32_t n, DosPlaceMark mark);
void dos_seq_cycle_stop(DosSequencePlayer* player, int32_t n, DosPlaceMark mark);
// From the screen's palette to the target in n steps of six frames; waits to its last frame.
void dos_seq_fade(DosSequencePlayer* player, const DosPalette* target, uint32_t n, DosPlaceMark mark);
// Page 1-3 onto the shown page at the speed; waits to its end.
void dos_seq_dissolve(DosSequencePlayer* player, int32_t page, uint16_t speed, DosPlaceMark mark);

// ---- the fade buffers and the effects
void dos_seq_clear(DosFadeBuffer* buffer);
// Brings the cycles, fade and dissolve from the player's frame to the new one (run by the advance).
void dos_seq_effects(DosSequencePlayer* player, uint32_t frame);

// ---- the player's inner routines
void dos_seq_run_step(DosSequencePlayer* player, int32_t reason);
void dos_seq_stop(DosSequencePlayer* player, const char* name);
// The time of a frame rounded up to the microsecond; all ones for kDosNever.
uint64_t dos_seq_frame_time(const DosSequencePlayer* player, uint32_t frame);
// The frames between two times, rounded down: the exact inverse of dos_seq_frame_time.
uint32_t dos_seq_time_frames(const DosEngine* engine, uint64_t start, uint64_t time);
