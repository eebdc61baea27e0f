// The return-to-map fade, blink timers, named counters and the small shared services of dos_fade.h.
// Times are the game's virtual microseconds; frames convert in unsigned 64 bits, as the latest
// frame time (0x1FFFFFFF frames x 21147 ticks x 10^6) does not fit a signed one.
#include "dos/draw/dos_fade.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/core/seq/dos_timing.h"
#include "dos/core/dos_random.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_text.h"

namespace {

constexpr uint8_t kDosFadeReportKind = 3;
constexpr uint32_t kDosFadeSteps = 5;
constexpr int32_t kDosNoteSeq = 22;
constexpr uint32_t kBlinkPeriod = 20;
constexpr uint32_t kBlinkOnFrames = 10;

constexpr DosPlaceMark kStartMarks[3] = {"R:0866:25D7", "R:0238:1B44", "R:0238:1BEB"};
constexpr DosPlaceMark kAbandonMark = "R:0000:04AA";
constexpr DosPlaceMark kEndMark = "R:0238:1C86";

// The instant frame n after start begins, taken up to the next whole microsecond.
uint64_t frame_time(const DosEngine* engine, uint64_t start, uint32_t n) {
  const uint64_t ticks = uint64_t{std::min(n, kDosFrameCap)} * dos_refresh_ticks(engine);
  return start + (ticks * 1000000u + (kDosPitHz - 1)) / kDosPitHz;
}

void abandon_running(DosEngine* engine, DosPalette* palette, uint64_t time) {
  DosFadeState& f = engine->fade;
  dos_palette_copy_range(engine, palette, &f.end, 0, 255);
  ++f.counters[kDosFadeAbandoned];
  f.running = 0;
  dos_return_fade_report(engine, "return_fade_abandon", kAbandonMark, f.frames_done, time,
                         static_cast<int32_t>(f.frames_done));
}

void clear_fade(DosFadeState& f) {
  f.request = 0;
  f.running = 0;
  f.start_us = 0;
  f.frame_count = 0;
  f.frames_done = 0;
  f.start = DosPalette{};
  f.end = DosPalette{};
  std::memset(f.counters, 0, sizeof f.counters);
}

}  // namespace

// ---- the return-to-map fade

int32_t dos_closing_fade_kind(const DosEngine* engine) { return dos_front_form(engine)->closing_fade; }

void dos_request_return_fade(DosEngine* engine, int32_t kind) {
  const int32_t k = kind == kDosFadeFromBlack || kind == kDosFadeFromPalette ? kind : kDosFadeNone;
  engine->fade.request = k + 1;
}

int32_t dos_return_fade_kind(const DosEngine* engine) { return engine->fade.request - 1; }

int32_t dos_return_fade_start(DosEngine* engine, DosPalette* palette, const DosPalette* other, uint64_t time) {
  DosFadeState& f = engine->fade;
  if (f.request == 0) return -1;
  const int32_t kind = f.request - 1;
  f.request = 0;
  if (f.running) abandon_running(engine, palette, time);
  ++f.counters[kind];
  dos_return_fade_report(engine, "return", kStartMarks[kind], 0, time, kind);
  if (kind == kDosFadeNone) return kind;
  std::memcpy(f.end.rgb, palette->rgb, sizeof f.end.rgb);
  if (kind == kDosFadeFromBlack)
    std::memset(f.start.rgb, 0, sizeof f.start.rgb);
  else
    std::memcpy(f.start.rgb, (other ? other : palette)->rgb, sizeof f.start.rgb);
  f.start_us = time;
  f.frame_count = dos_fade_frames(kDosFadeSteps);
  f.frames_done = 0;
  f.running = 1;
  dos_palette_copy_range(engine, palette, &f.start, 0, 255);
  return kind;
}

int32_t dos_return_fade_frame(DosEngine* engine, DosPalette* palette, uint64_t time) {
  DosFadeState& f = engine->fade;
  if (!f.running) return 0;
  const uint32_t e = std::min(dos_seq_time_frames(engine, f.start_us, time), f.frame_count);
  // Skipped frames are not replayed: the fade jumps to the level of the frame it is at.
  if (e > f.frames_done) {
    dos_palette_blend(engine, palette, &f.start, &f.end, static_cast<uint16_t>(dos_fade_level(e, f.frame_count)));
    f.frames_done = e;
  }
  if (f.frames_done < f.frame_count) return 1;
  // Reported at the instant the last frame fell due, not at the (later) frame that saw it.
  const uint64_t due = dos_return_fade_end_time(engine);
  ++f.counters[kDosFadeEnded];
  f.running = 0;
  dos_return_fade_report(engine, "return_fade_end", kEndMark, f.frame_count, due, static_cast<int32_t>(f.frame_count));
  return 0;
}

void dos_return_fade_abandon(DosEngine* engine, DosPalette* palette, uint64_t time) {
  if (engine->fade.running) abandon_running(engine, palette, time);
}

int32_t dos_return_fade_pending(const DosEngine* engine) { return engine->fade.running; }

uint64_t dos_return_fade_end_time(const DosEngine* engine) {
  const DosFadeState& f = engine->fade;
  return f.running ? frame_time(engine, f.start_us, f.frame_count) : 0;
}

const uint32_t* dos_return_fade_counters(const DosEngine* engine) { return engine->fade.counters; }

void dos_return_fade_set_observer(DosEngine* engine, DosStepObserver observer, void* data) {
  engine->fade.observer = observer;
  engine->fade.observer_data = data;
}

void dos_return_fade_report(DosEngine* engine, const char* name, DosPlaceMark mark, uint32_t value, uint64_t time,
                            int32_t argument) {
  const DosFadeState& f = engine->fade;
  if (!f.observer) return;
  const DosStepReport report{name, mark ? mark : "-", kDosFadeReportKind, value, time, argument};
  f.observer(f.observer_data, &report);
}

void dos_return_fade_reset(DosEngine* engine) {
  dos_return_fade_clear(engine);
  DosFadeState& f = engine->fade;
  f.named_count = 0;
  std::memset(f.named, 0, sizeof f.named);
}

void dos_return_fade_clear(DosEngine* engine) { clear_fade(engine->fade); }

// ---- blink timers and frames

void dos_blink_start(DosBlinkTimer* timer, uint64_t time) {
  timer->start_us = time;
  timer->started = 1;
}

int32_t dos_blink_on(const DosEngine* engine, const DosBlinkTimer* timer, uint64_t time) {
  if (!timer->started || time < timer->start_us) return 0;
  return dos_timer_frames(engine, timer, time) % kBlinkPeriod < kBlinkOnFrames ? 1 : 0;
}

uint64_t dos_blink_next_change(const DosEngine* engine, const DosBlinkTimer* timer, uint64_t time) {
  if (!timer->started) return kDosBlinkNever;
  if (time < timer->start_us) return timer->start_us;
  const uint32_t f = dos_timer_frames(engine, timer, time);
  const uint32_t r = f % kBlinkPeriod;
  return dos_timer_frame_time(engine, timer, f + (r < kBlinkOnFrames ? kBlinkOnFrames : kBlinkPeriod) - r);
}

uint64_t dos_timer_frame_time(const DosEngine* engine, const DosBlinkTimer* timer, uint32_t n) {
  return frame_time(engine, timer->start_us, n);
}

uint32_t dos_timer_frames(const DosEngine* engine, const DosBlinkTimer* timer, uint64_t time) {
  return dos_seq_time_frames(engine, timer->start_us, time);
}

// ---- named counters

DosNamedCounter* dos_named_counter_find(DosEngine* engine, const char* name, int32_t create) {
  DosFadeState& f = engine->fade;
  char key[kDosCounterName] = {};
  if (name) std::strncpy(key, name, kDosCounterName - 1);
  for (int32_t i = 0; i < f.named_count; ++i)
    if (std::strcmp(f.named[i].name, key) == 0) return &f.named[i];
  if (!create) return nullptr;
  if (f.named_count == kDosNamedCounters) {
    dos_data_count(kDosNoteSeq);
    return &f.named[kDosNamedCounters - 1];
  }
  DosNamedCounter* c = &f.named[f.named_count++];
  std::memcpy(c->name, key, sizeof key);
  c->value = 0;
  return c;
}

uint32_t dos_named_counter_next(DosEngine* engine, const char* name) {
  DosNamedCounter* c = dos_named_counter_find(engine, name, 1);
  return c->value++;
}

uint32_t dos_named_counter_value(DosEngine* engine, const char* name) {
  const DosNamedCounter* c = dos_named_counter_find(engine, name, 0);
  return c ? c->value : 0;
}

void dos_seed_random(DosEngine* engine, uint32_t* state, const char* name, int32_t number) {
  dos_set_random_state(engine, state, dos_name_hash(name, static_cast<uint32_t>(number)) & 0xFFFFu);
}

// ---- fonts and bytes

int32_t dos_font_advance(const DosFont* font, uint8_t fixed_width, uint8_t character, uint8_t* advance) {
  if (!font || character < 1 || character > 127 || character < font->first || character > font->last) return 0;
  uint8_t width = fixed_width;
  if (width == 0) width = static_cast<uint8_t>((font->widths ? font->widths[character - font->first] : 0) + font->spacing);
  if (advance) *advance = width;
  return 1;
}

uint8_t dos_byte_at(const uint8_t* data, uint32_t length, uint32_t position) {
  return data && position < length ? data[position] : 0;
}
