// The palette cycles, the fade and the dissolve of a sequence player: the primitives that set them
// going and the effects routine that brings them frame by frame to the player's new frame, the
// palette changes in frame order (a fade before the cycles on one frame, the cycles by slot) and
// the dissolve after them.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/core/seq/dos_seq_internal.h"
#include "dos/core/seq/dos_timing.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_cycle.h"
#include "dos/draw/dos_dissolve.h"
#include "dos/draw/dos_fade.h"

namespace {

uint32_t capped(uint64_t frame) { return static_cast<uint32_t>(std::min<uint64_t>(frame, kDosFrameCap)); }

// One palette change of an effects run: slot 0 the fade's level, slots 1-8 a cycle's steps.
struct PaletteEvent {
  uint32_t frame;
  int32_t slot;
  uint32_t amount;  // the level, or the steps
};

DosCycleSlot* slot_of(DosSequencePlayer* p, int32_t n) {
  return n >= 1 && n <= kDosSeqCycleSlots ? &p->cycles[n - 1] : nullptr;
}

void blend_to(DosSequencePlayer* p, uint32_t level) {
  DosFadeBuffer* buffer = p->fade_buffer;
  dos_palette_blend(p->engine, &p->screen->palette, &buffer->source, &buffer->target, static_cast<uint16_t>(level));
}

}  // namespace

void dos_seq_clear(DosFadeBuffer* buffer) { std::memset(buffer, 0, sizeof *buffer); }

int32_t dos_seq_cycle_setup(DosSequencePlayer* p, int32_t n, int32_t speed, int32_t first, int32_t last,
                            DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return 0;
  DosCycleSlot* slot = slot_of(p, n);
  if (!slot || !dos_cycle_setup_range(&slot->cycle, &p->screen->palette, first, last)) return 0;
  slot->speed = static_cast<uint8_t>(speed);
  slot->running = 0;
  dos_seq_emit(p, "cycle_setup", mark, n);
  return 1;
}

void dos_seq_cycle_start(DosSequencePlayer* p, int32_t n, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  DosCycleSlot* slot = slot_of(p, n < 0 ? -n : n);
  if (!slot) return;
  slot->direction = n > 0 ? 1 : -1;
  slot->cycle.direction = n > 0 ? 1 : -1;
  slot->running = slot->speed != 0 ? 1 : 0;
  slot->start_frame = p->frame;
  dos_seq_emit(p, "cycle_start", mark, n);
}

void dos_seq_cycle_stop(DosSequencePlayer* p, int32_t n, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  DosCycleSlot* slot = slot_of(p, n);
  if (!slot) return;
  slot->running = 0;
  dos_seq_emit(p, "cycle_stop", mark, n);
}

void dos_seq_fade(DosSequencePlayer* p, const DosPalette* target, uint32_t n, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  DosFadeBuffer* buffer = p->fade_buffer;
  // A fresh buffer's first fade starts, and ends, a frame later.
  const uint32_t late = buffer->used ? 0 : 1;
  buffer->used = 1;
  const uint32_t frames = dos_fade_frames(n);
  std::memcpy(&buffer->target, target, sizeof buffer->target);
  std::memcpy(&buffer->source, &p->screen->palette, sizeof buffer->source);
  p->fade.active = frames != 0 ? 1 : 0;
  p->fade.frames = frames;
  p->fade.start_frame = capped(uint64_t{p->frame} + 1 + late);
  dos_seq_set_wait(p, kDosWaitFade, capped(uint64_t{p->frame} + late + frames));
  dos_seq_emit(p, "fade", mark, static_cast<int32_t>(n));
}

void dos_seq_dissolve(DosSequencePlayer* p, int32_t page, uint16_t speed, DosPlaceMark mark) {
  if (!dos_seq_in_step(p)) return;
  DosSeqDissolve& d = p->dissolve;
  const uint32_t frames = page >= 1 && page <= 3 ? dos_dissolve_frames(speed) : 0;
  dos_dissolve_init(&d.dissolve, page, speed);
  d.active = frames != 0 ? 1 : 0;
  if (frames != 0) {
    d.start_frame = p->frame;
    d.end_frame = capped(uint64_t{p->frame} + frames);
  } else {
    // At once: the whole page, or nothing for a page that is not one.
    dos_dissolve_finish(&d.dissolve, p->screen);
  }
  dos_seq_set_wait(p, kDosWaitDissolve, capped(uint64_t{p->frame} + frames));
  dos_seq_emit(p, "dissolve", mark, speed);
}

void dos_seq_effects(DosSequencePlayer* p, uint32_t b) {
  const uint32_t a = p->frame;
  if (b <= a) return;
  PaletteEvent events[1 + kDosSeqCycleSlots];
  int32_t count = 0;
  DosSeqFade& fade = p->fade;
  if (fade.active && b >= fade.start_frame) {
    const uint32_t last = fade.start_frame + fade.frames - 1;
    const uint32_t m = std::min(b, last);
    // Only the level of the last frame reached shows, however many frames passed.
    if (m > a) events[count++] = PaletteEvent{m, 0, dos_fade_level(m - fade.start_frame + 1, fade.frames)};
    if (b >= last) fade.active = 0;
  }
  for (int32_t n = 1; n <= kDosSeqCycleSlots; ++n) {
    const DosCycleSlot& slot = p->cycles[n - 1];
    if (!slot.running || slot.speed == 0) continue;
    const uint32_t k1 = dos_periods_elapsed(slot.start_frame, kDosNever, slot.speed, a);
    const uint32_t k2 = dos_periods_elapsed(slot.start_frame, kDosNever, slot.speed, b);
    if (k2 > k1) events[count++] = PaletteEvent{slot.start_frame + k2 * slot.speed, n, k2 - k1};
  }
  // By frame, then by slot: a stable insertion sort of at most nine.
  for (int32_t i = 1; i < count; ++i) {
    const PaletteEvent e = events[i];
    int32_t j = i;
    for (; j > 0 && (events[j - 1].frame > e.frame || (events[j - 1].frame == e.frame && events[j - 1].slot > e.slot));
         --j)
      events[j] = events[j - 1];
    events[j] = e;
  }
  for (int32_t i = 0; i < count && p->screen; ++i) {
    const PaletteEvent& e = events[i];
    if (e.slot == 0) {
      blend_to(p, e.amount);
    } else {
      DosCycleSlot& slot = p->cycles[e.slot - 1];
      dos_cycle_advance(p->engine, &slot.cycle, &p->screen->palette, slot.direction, e.amount);
    }
  }
  DosSeqDissolve& d = p->dissolve;
  if (d.active) {
    const uint32_t to = std::min(b, d.end_frame);
    for (uint32_t f = std::max(a, d.start_frame); f < to && p->screen; ++f) dos_dissolve_step(&d.dissolve, p->screen);
    if (b >= d.end_frame) d.active = 0;
  }
  p->frame = b;
}

void dos_seq_complete_wait_effect(DosSequencePlayer* p) {
  if (p->wait_kind == kDosWaitDissolve && p->dissolve.active) {
    dos_dissolve_finish(&p->dissolve.dissolve, p->screen);
    p->dissolve.active = 0;
  } else if (p->wait_kind == kDosWaitFade && p->fade.active) {
    blend_to(p, dos_fade_level(p->fade.frames, p->fade.frames));
    p->fade.active = 0;
  }
}
