// The step sequencer's driving operations, its wait and key primitives and the rule by which each
// kind of wait ends. Frames and microseconds convert in 64-bit integers rounded so that the
// frames at the time of frame f are exactly f.
#include "dos/core/seq/dos_seq.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_seq_internal.h"
#include "dos/core/seq/dos_timing.h"
#include "formats/dos/dosfmt_data.h"

namespace {

constexpr uint64_t kNoTime = ~uint64_t{0};
constexpr uint64_t kTimeSpanCap = uint64_t{1} << 40;

uint32_t capped(uint64_t frame) { return static_cast<uint32_t>(std::min<uint64_t>(frame, kDosFrameCap)); }

bool live(const DosSequencePlayer* p) { return p->state == kDosSeqRunning || p->state == kDosSeqHolding; }

void clear_wait(DosSequencePlayer* p) {
  p->wait_kind = kDosWaitNone;
  p->wait_flags = 0;
  p->due_frame = -1;
  p->key_step_period = 0;
  p->key_step_count = 0;
}

void refresh_oldest(DosSequencePlayer* p) {
  p->oldest_key = p->key_count > 0 ? p->keys[0] : int16_t{-1};
  p->oldest_key_time = p->key_count > 0 ? p->key_times[0] : kNoTime;
}

void empty_keys(DosSequencePlayer* p) {
  p->key_count = 0;
  refresh_oldest(p);
}

// The time the current wait ends and the reason the step routine is then given; false when no
// time ends it.
bool wait_end(const DosSequencePlayer* p, uint64_t* end, int32_t* reason) {
  const uint64_t due = p->due_frame == -1 ? kNoTime : dos_seq_frame_time(p, static_cast<uint32_t>(p->due_frame));
  const bool key = p->key_count > 0;
  const uint64_t key_time = std::max(p->wait_start_time, p->oldest_key_time);
  uint64_t e = due;
  int32_t r = kDosSeqTimeCame;
  switch (p->wait_kind) {
    case kDosWaitFrames:
    case kDosWaitTick:
    case kDosWaitDue:
    case kDosWaitDissolve:
    case kDosWaitFade:
      break;
    case kDosWaitTickKey:
    case kDosWaitFrameKey:
      if (key && key_time < std::max(due, p->wait_start_time)) {
        e = key_time;
        r = kDosSeqKeyQueued;
      }
      break;
    case kDosWaitKeyStep:
      if (p->wait_flags & kDosWaitKeysBefore) {
        e = p->wait_start_time;
        r = kDosSeqKeyQueued;
      } else if (key && p->key_step_period != 0) {
        const int64_t k = dos_seq_time_frames(p->engine, p->start_time, p->oldest_key_time);
        const int64_t period = p->key_step_period;
        const int64_t s = std::max<int64_t>(1, (k - p->wait_start_frame + period) / period);
        if (s < static_cast<int64_t>(p->key_step_count)) {
          e = dos_seq_frame_time(p, capped(p->wait_start_frame + static_cast<uint64_t>(period * s)));
          r = kDosSeqKeyQueued;
        }
      }
      break;
    case kDosWaitKey:
      e = key ? key_time : kNoTime;
      r = kDosSeqKeyQueued;
      break;
    default:  // none, or a hold: no time ends it
      return false;
  }
  if (e == kNoTime) return false;
  *end = std::max(e, p->wait_start_time);
  *reason = r;
  return true;
}

void advance_to(DosSequencePlayer* p, uint64_t t) {
  dos_seq_effects(p, dos_seq_time_frames(p->engine, p->start_time, t));
  p->now = t;
}

void wait_after_ticks(DosSequencePlayer* p, uint8_t kind, const char* name, int32_t n, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  dos_seq_set_wait(p, kind, dos_due_after_ticks(p->engine, p->frame, static_cast<uint32_t>(p->tune_mark), n));
  dos_seq_emit(p, name, mark, n);
}

}  // namespace

// ---- the shared inner parts

int32_t dos_seq_in_step(const DosSequencePlayer* p) {
  if (p->in_step) return 1;
  dos_data_count(kDosSeqNote);
  return 0;
}

void dos_seq_set_wait(DosSequencePlayer* p, uint8_t kind, uint32_t due_frame) {
  if (p->wait_kind != kDosWaitNone) dos_data_count(kDosSeqNote);
  clear_wait(p);
  p->wait_kind = kind;
  p->due_frame = static_cast<int32_t>(due_frame);
  p->wait_start_frame = p->frame;
  p->wait_start_time = p->now;
}

void dos_seq_emit(DosSequencePlayer* p, const char* name, DosPlaceMark mark, int32_t value) {
  if (!p->observer) return;
  // The forwarder with no engine-wide observer behind it would drop the report anyway.
  if (p->observer == dos_seq_forward && !static_cast<const DosEngine*>(p->observer_data)->seq.observer) return;
  const DosStepReport report{name, mark ? mark : "-", p->id, p->frame, p->now, value};
  p->observer(p->observer_data, &report);
}

// ---- the engine-wide observer

void dos_seq_forward(void* engine, const DosStepReport* report) {
  const DosSeqShared& seq = static_cast<DosEngine*>(engine)->seq;
  if (seq.observer) seq.observer(seq.observer_data, report);
}

void dos_seq_set_engine_observer(DosEngine* engine, DosStepObserver observer, void* data) {
  engine->seq.observer = observer;
  engine->seq.observer_data = data;
}

// ---- time and frames

uint64_t dos_seq_frame_time(const DosSequencePlayer* p, uint32_t frame) {
  if (frame == kDosNever) return kNoTime;
  const uint64_t ticks = uint64_t{std::min(frame, kDosFrameCap)} * dos_refresh_ticks(p->engine);
  return p->start_time + (ticks * 1000000u + (kDosPitHz - 1)) / kDosPitHz;
}

uint32_t dos_seq_time_frames(const DosEngine* engine, uint64_t start, uint64_t time) {
  const uint64_t span = std::min(time > start ? time - start : 0, kTimeSpanCap);
  return static_cast<uint32_t>(span * kDosPitHz / (uint64_t{dos_refresh_ticks(engine)} * 1000000u));
}

// ---- driving

void dos_seq_init(DosEngine* engine, DosSequencePlayer* p, DosStepRoutine routine, DosScreen* screen,
                  DosFadeBuffer* fade_buffer, void* data) {
  std::memset(p, 0, sizeof *p);
  p->engine = engine;
  p->routine = routine;
  p->screen = screen;
  p->fade_buffer = fade_buffer ? fade_buffer : &engine->seq.fade_buffer;
  p->data = data;
  p->state = kDosSeqIdle;
  p->due_frame = -1;
  p->tune_mark = -1;
  empty_keys(p);
}

void dos_seq_set_observer(DosSequencePlayer* p, DosStepObserver observer, void* data) {
  p->observer = observer;
  p->observer_data = data;
}

void dos_seq_start(DosSequencePlayer* p, uint8_t id, uint64_t time) {
  DosEngine* const engine = p->engine;
  const DosStepRoutine routine = p->routine;
  DosScreen* const screen = p->screen;
  DosFadeBuffer* const fade_buffer = p->fade_buffer;
  void* const data = p->data;
  const DosStepObserver observer = p->observer;
  void* const observer_data = p->observer_data;
  std::memset(p, 0, sizeof *p);
  p->engine = engine;
  p->routine = routine;
  p->screen = screen;
  p->fade_buffer = fade_buffer;
  p->data = data;
  p->observer = observer;
  p->observer_data = observer_data;
  p->due_frame = -1;
  p->tune_mark = -1;
  empty_keys(p);
  p->id = id;
  p->start_time = time;
  p->now = time;
  p->state = kDosSeqRunning;
  dos_seq_emit(p, "start", nullptr, id);
  if (!screen) {
    dos_data_count(kDosSeqNote);
    dos_seq_stop(p, "abandon");
    return;
  }
  dos_seq_run_step(p, kDosSeqStart);
  dos_seq_advance(p, time);
}

void dos_seq_advance(DosSequencePlayer* p, uint64_t t) {
  if ((!live(p) && p->state != kDosSeqEnded) || t < p->now) return;
  int32_t passes = 0;
  uint64_t e = 0;
  int32_t reason = 0;
  while (live(p) && wait_end(p, &e, &reason) && e <= t) {
    if (++passes > kDosSeqPassLimit) {
      dos_data_count(kDosSeqNote);
      dos_seq_stop(p, "abandon");
      return;
    }
    advance_to(p, e);
    dos_seq_run_step(p, reason);
  }
  advance_to(p, t);
}

void dos_seq_queue_due(DosSequencePlayer* p, uint64_t time, uint16_t key) {
  if (!live(p)) return;
  const uint64_t t = std::max(time, p->now);
  dos_seq_advance(p, t);
  if (live(p) && p->key_count < kDosSeqKeys) {
    p->key_times[p->key_count] = t;
    p->keys[p->key_count] = static_cast<int16_t>(key);
    ++p->key_count;
    refresh_oldest(p);
  }
  dos_seq_advance(p, t);
}

void dos_seq_key(DosSequencePlayer* p, uint64_t time) {
  if (!live(p)) return;
  const uint64_t t = std::max(time, p->now);
  dos_seq_advance(p, t);
  if (live(p) && (p->wait_kind == kDosWaitHold || (p->wait_flags & kDosWaitKeyEnds))) {
    dos_seq_run_step(p, kDosSeqKeyPassed);
    dos_seq_advance(p, t);
  }
}

void dos_seq_abandon(DosSequencePlayer* p, uint64_t time) {
  if (!live(p) && p->state != kDosSeqEnded) return;
  dos_seq_advance(p, time);
  dos_seq_stop(p, "abandon");
}

void dos_seq_finish(DosSequencePlayer* p, uint64_t time) {
  if (p->state == kDosSeqIdle || p->state == kDosSeqStopped) return;
  dos_seq_advance(p, time);
  p->finishing = 1;
  int32_t passes = 0;
  while (live(p) && (p->wait_flags & kDosWaitSkippable)) {
    if (++passes > kDosSeqPassLimit) {
      dos_data_count(kDosSeqNote);
      break;
    }
    dos_seq_complete_wait_effect(p);
    dos_seq_emit(p, "tail", nullptr, p->wait_kind);
    dos_seq_run_step(p, kDosSeqFinishing);
  }
  p->finishing = 0;
  dos_seq_stop(p, "finish");
}

int32_t dos_seq_running(const DosSequencePlayer* p) { return live(p) ? 1 : 0; }

int32_t dos_seq_has_steps(const DosSequencePlayer* p) { return p->key_count > 0 ? 1 : 0; }

uint32_t dos_seq_elapsed(const DosSequencePlayer* p) {
  if (p->tune_mark == -1 || static_cast<uint32_t>(p->tune_mark) > p->frame) return 0;
  return dos_unstretch(p->engine, p->frame - static_cast<uint32_t>(p->tune_mark));
}

void dos_seq_report(DosSequencePlayer* p, const char* name, DosPlaceMark mark, int32_t value) {
  dos_seq_emit(p, name, mark, value);
}

void dos_seq_notify(DosStepObserver observer, void* data, const char* name, DosPlaceMark mark, uint64_t time,
                    int32_t value) {
  if (observer == nullptr) return;
  const DosStepReport report{name, mark, 1, 0, time, value};
  observer(data, &report);
}

// ---- inner routines

void dos_seq_run_step(DosSequencePlayer* p, int32_t reason) {
  p->entry_reason = static_cast<uint8_t>(reason);
  clear_wait(p);
  p->state = kDosSeqRunning;
  p->in_step = 1;
  const int32_t result = p->routine ? p->routine(p, reason) : 0;
  p->in_step = 0;
  if (result != 0 && p->wait_kind != kDosWaitNone) {
    if (p->wait_kind == kDosWaitHold) p->state = kDosSeqHolding;
    return;
  }
  int32_t value = 0;
  if (result != 0) {
    dos_data_count(kDosSeqNote);
    value = -1;
  }
  clear_wait(p);
  p->state = kDosSeqEnded;
  dos_seq_emit(p, "end", nullptr, value);
}

void dos_seq_stop(DosSequencePlayer* p, const char* name) {
  for (DosCycleSlot& slot : p->cycles) slot.running = 0;
  p->fade.active = 0;
  p->dissolve.active = 0;
  clear_wait(p);
  empty_keys(p);
  p->state = kDosSeqStopped;
  dos_seq_emit(p, name, nullptr, 0);
}

// ---- wait, tune and key primitives

void dos_seq_wait(DosSequencePlayer* p, int32_t n, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  dos_seq_set_wait(p, kDosWaitFrames, n <= 0 ? p->frame : capped(uint64_t{p->frame} + static_cast<uint32_t>(n)));
  dos_seq_emit(p, "wait", mark, n);
}

void dos_seq_wait_until(DosSequencePlayer* p, uint32_t frame, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  dos_seq_set_wait(p, kDosWaitFrames, std::max(p->frame, frame));
  dos_seq_emit(p, "wait_until", mark, static_cast<int32_t>(frame));
}

void dos_seq_wait_tick(DosSequencePlayer* p, int32_t n, DosPlaceMark mark) {
  wait_after_ticks(p, kDosWaitTick, "wait_tick", n, mark);
}

void dos_seq_wait_tick_key(DosSequencePlayer* p, int32_t n, DosPlaceMark mark) {
  wait_after_ticks(p, kDosWaitTickKey, "wait_tick_key", n, mark);
}

void dos_seq_wait_due(DosSequencePlayer* p, int32_t n, DosPlaceMark mark) {
  wait_after_ticks(p, kDosWaitDue, "wait_due", n, mark);
}

void dos_seq_wait_key_step(DosSequencePlayer* p, uint32_t n, uint32_t m, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  const uint32_t due = n != 0 && m != 0 ? capped(uint64_t{p->frame} + uint64_t{n} * m) : p->frame;
  dos_seq_set_wait(p, kDosWaitKeyStep, due);
  p->key_step_period = n;
  p->key_step_count = m;
  dos_seq_emit(p, "wait_key_step", mark, static_cast<int32_t>(m));
  if (m != 0 && p->key_count > 0) p->wait_flags |= kDosWaitKeysBefore;
}

void dos_seq_wait_key(DosSequencePlayer* p, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  dos_seq_set_wait(p, kDosWaitKey, kDosNever);
  dos_seq_emit(p, "wait_key", mark, 0);
}

void dos_seq_hold(DosSequencePlayer* p, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  dos_seq_set_wait(p, kDosWaitHold, kDosNever);
  dos_seq_emit(p, "hold", mark, 0);
  p->wait_flags |= kDosWaitKeyEnds;
}

void dos_seq_wait_frame_key(DosSequencePlayer* p, uint32_t frame, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  const uint32_t due = frame == kDosNever ? kDosNever : std::max(p->frame, frame);
  dos_seq_set_wait(p, kDosWaitFrameKey, due);
  dos_seq_emit(p, "wait_frame_key", mark, static_cast<int32_t>(due));
}

void dos_seq_tune(DosSequencePlayer* p, uint32_t n, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  p->tune_mark = static_cast<int32_t>(p->frame);
  p->tune_number = n;
  dos_seq_emit(p, "tune", mark, static_cast<int32_t>(n));
}

int16_t dos_seq_getkey(DosSequencePlayer* p, DosPlaceMark mark) {
  if (!dos_seq_in_step(p) || p->key_count == 0) return -1;
  const int16_t key = p->keys[0];
  --p->key_count;
  std::memmove(p->keys, p->keys + 1, sizeof p->keys[0] * p->key_count);
  std::memmove(p->key_times, p->key_times + 1, sizeof p->key_times[0] * p->key_count);
  refresh_oldest(p);
  dos_seq_emit(p, "getkey", mark, key);
  return key;
}

void dos_seq_flush(DosSequencePlayer* p, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  const int32_t dropped = p->key_count;
  empty_keys(p);
  dos_seq_emit(p, "flush", mark, dropped);
}

void dos_seq_skippable(DosSequencePlayer* p) {
  if (dos_seq_in_step(p) && p->wait_kind != kDosWaitNone) p->wait_flags |= kDosWaitSkippable;
}

void dos_seq_mark_key_wait(DosSequencePlayer* p) {
  if (dos_seq_in_step(p) && p->wait_kind != kDosWaitNone) p->wait_flags |= kDosWaitKeyEnds;
}
