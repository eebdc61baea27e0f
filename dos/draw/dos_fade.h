// The return-to-map fade: when a screen that replaced the map ends, the map's palette fades in over
// 30 display frames from black or from the colours that were showing, stepped by virtual time and
// reported to an observer. Beside it the small services the screen modules share: blink timers
// counted in display frames, the conversion between virtual time and frames, eight named counters
// that with dos_seed_random give each drawing of a named thing its own random sequence, a font's
// advance and a bounded byte read. One DosFadeState per instance, in its DosEngine.
#pragma once
#include <cstdint>

#include "dos/core/seq/dos_seq.h"
#include "dos/draw/dos_palette.h"

struct DosEngine;
struct DosFont;

inline constexpr int32_t kDosNamedCounters = 8;
inline constexpr int32_t kDosCounterName = 24;  // 23 characters and the zero
inline constexpr uint64_t kDosBlinkNever = UINT64_MAX;

// The fade kinds: only reported and counted, from black, from the colours that were showing.
enum : int32_t { kDosFadeNone = 0, kDosFadeFromBlack = 1, kDosFadeFromPalette = 2 };
// The five counters of dos_return_fade_counters, in this order.
enum : int32_t {
  kDosFadeStartedNone = 0,
  kDosFadeStartedBlack = 1,
  kDosFadeStartedPalette = 2,
  kDosFadeEnded = 3,
  kDosFadeAbandoned = 4,
  kDosFadeCounterCount = 5,
};

struct DosBlinkTimer {
  uint64_t start_us;
  uint8_t started;  // 0 in a zeroed record
};

struct DosNamedCounter {
  char name[kDosCounterName];
  uint32_t value;
};

struct DosFadeState {
  int32_t request;         // 0 none, else the requested kind plus one
  uint8_t running;
  uint64_t start_us;
  uint32_t frame_count;    // 30
  uint32_t frames_done;    // 0 to frame_count
  DosPalette start;        // the colours the fade begins with
  DosPalette end;          // the colours it arrives at
  uint32_t counters[kDosFadeCounterCount];
  DosStepObserver observer;  // none: no reports
  void* observer_data;
  int32_t named_count;
  DosNamedCounter named[kDosNamedCounters];  // in order of creation
};

// ---- the return-to-map fade
// Kinds 1 and 2 are kept as they are, any other as kind 0; a later request replaces an earlier one.
void dos_request_return_fade(DosEngine* engine, int32_t kind);
// The kind a whole screen asks for as it closes: the palette fade (1), none on the doubled look,
// which redraws the map.
int32_t dos_closing_fade_kind(const DosEngine* engine);
// The requested kind; -1 when nothing is requested.
int32_t dos_return_fade_kind(const DosEngine* engine);
// Starts the requested fade on palette from other's colours (palette's own when none) and takes the
// request; a fade still running is abandoned first. The kind started, or -1 without a request.
int32_t dos_return_fade_start(DosEngine* engine, DosPalette* palette, const DosPalette* other, uint64_t time);
// The fade's level for the time into palette (frames skipped are not replayed); 1 while it goes on,
// 0 when it ended now or none runs.
int32_t dos_return_fade_frame(DosEngine* engine, DosPalette* palette, uint64_t time);
// A running fade gives palette its end colours at once; nothing when none runs.
void dos_return_fade_abandon(DosEngine* engine, DosPalette* palette, uint64_t time);
int32_t dos_return_fade_pending(const DosEngine* engine);
// When the running fade's last frame falls due; 0 when none runs.
uint64_t dos_return_fade_end_time(const DosEngine* engine);
const uint32_t* dos_return_fade_counters(const DosEngine* engine);
void dos_return_fade_set_observer(DosEngine* engine, DosStepObserver observer, void* data);
// A report of kind 3 (the report's id) with the value in its frame field and the argument in its
// value field, when an observer is set.
void dos_return_fade_report(DosEngine* engine, const char* name, DosPlaceMark mark, uint32_t value, uint64_t time,
                            int32_t argument);
// Everything but the observer, the named counters included; _clear keeps those.
void dos_return_fade_reset(DosEngine* engine);
void dos_return_fade_clear(DosEngine* engine);

// ---- blink timers and frames. Frames count from a start time at the instance's refresh period.
void dos_blink_start(DosBlinkTimer* timer, uint64_t time);
// 1 in the first 10 frames of every 20 from the start; 0 before it or when never started.
int32_t dos_blink_on(const DosEngine* engine, const DosBlinkTimer* timer, uint64_t time);
// The time of the next on/off change; the start time before it; kDosBlinkNever when never started.
uint64_t dos_blink_next_change(const DosEngine* engine, const DosBlinkTimer* timer, uint64_t time);
// When frame n after the start begins, up to the next whole microsecond (n capped at 0x1FFFFFFF).
uint64_t dos_timer_frame_time(const DosEngine* engine, const DosBlinkTimer* timer, uint32_t n);
// Frames since the start, whether started or not; 0 at or before it.
uint32_t dos_timer_frames(const DosEngine* engine, const DosBlinkTimer* timer, uint64_t time);

// ---- named counters: names match on their first 23 characters; a ninth name counts note "seq" and
// shares the eighth counter.
DosNamedCounter* dos_named_counter_find(DosEngine* engine, const char* name, int32_t create);
// The value, then moved on (created when missing).
uint32_t dos_named_counter_next(DosEngine* engine, const char* name);
// 0 when missing; never creates.
uint32_t dos_named_counter_value(DosEngine* engine, const char* name);
// The random state set to the low 16 bits of dos_name_hash(name, number).
void dos_seed_random(DosEngine* engine, uint32_t* state, const char* name, int32_t number);

// 1 with the advance of a character 1-127 within the font's range: the fixed width when not 0, else
// the font's width of it plus its spacing (the spacing alone without widths), in a byte; else 0.
int32_t dos_font_advance(const DosFont* font, uint8_t fixed_width, uint8_t character, uint8_t* advance);
// The byte at the position when it lies below the length, else 0.
uint8_t dos_byte_at(const uint8_t* data, uint32_t length, uint32_t position);
