// The reuse records: per output pixel, how it was last composed, at which tick and on which
// inputs its value depends, so that the band composer can take the stored result instead of
// composing the pixel again; and the frame-begin step that decides, once before each compose,
// whether the compose must be whole and why.
#pragma once
#include <cstdint>

struct Surface;
struct ViewMapping;

// Reuse word: bits 0-1 class (0 not reusable, 1 no pack record, 2 no layer drew, 3 the stored
// colour); 2 palette-dependent; 3 (with 2) by the group mask; 4 holds while the scaled game pixel
// equals the game colour; 5-12 (2 without 3) the one entry; 13-31 the tick. A class-0 word of a
// pixel that was not storable says instead: 5 animated and not base-dependent, 6 palette-dependent
// by its groups, 7 has a sample-cache record to take.
inline constexpr uint32_t kReusePalette = 1u << 2;
inline constexpr uint32_t kReuseGroups = 1u << 3;
inline constexpr uint32_t kReuseBase = 1u << 4;
inline constexpr uint32_t kReuseAnimated = 1u << 5;
inline constexpr uint32_t kReuseGroupsNoted = 1u << 6;
inline constexpr uint32_t kReuseSampled = 1u << 7;
inline constexpr int32_t kReuseTickShift = 13;
inline constexpr int32_t kReuseTickLimit = 1 << 19;  // 524,288: the tick restarts before it

// A word of a class made since the last whole compose: the band may ask to take it.
inline bool compose_reuse_word_current(uint32_t w, int32_t full_tick) {
  return (w & 3u) != 0 && static_cast<int32_t>(w >> kReuseTickShift) >= full_tick;
}
// A pixel composed from its sample alone since the last whole compose: its recorded colour stands.
inline bool compose_reuse_sample_stands(uint32_t w, int32_t full_tick) {
  return (w & (kReuseSampled | 3u)) == kReuseSampled && static_cast<int32_t>(w >> kReuseTickShift) >= full_tick;
}

// This part's variables in the compositor's record (compose_record.h).
struct ComposeReusePart {
  // ---- the five planes of the output frame
  uint32_t* reuse_word{};
  int32_t* reuse_colour{};   // 0xRRGGBB of a class-3 pixel
  uint32_t* reuse_groups{};  // bit g: entries 8g .. 8g + 7
  uint8_t* reuse_reach{};    // source pixels looked beyond the pixel; 255 when made
  uint8_t* reuse_text_run{};
  int32_t frame_width{};
  int32_t frame_height{};
  // {destination x, y, width, height, source width, height, source frame width, height}
  int32_t view_record[8]{};
  // The sample cache's plane of 8-byte slots (low 16 bits: sampler index + 1, 0 = none) and its
  // size; null until the sample cache records its first pixel (compose_samples.h).
  uint64_t* sample_slots{};
  int32_t sample_width{};
  int32_t sample_height{};
  // ---- ticks
  int32_t tick{};
  int32_t full_tick{};
  int32_t palette_tick{};
  int32_t entry_ticks[256]{};
  int32_t group_ticks[32]{};
  int32_t ahead_tick{};  // 0 while the zoom view has not moved since the sync
  int32_t synced_origin[2]{};
  int32_t synced_view{};
};

// Once per compose before the bands: layout, tick, view ahead, popup and region forgets, the
// full-compose decision and the palette ticks. 1: the compose writes reuse records.
int32_t compose_frame_begin(const Surface* source, int32_t out_w, int32_t out_h, const ViewMapping* view);
// Writes pixel's record from the calling thread's pixel state (class 1 to 3).
void compose_reuse_record(int64_t pixel, int32_t cls, uint32_t colour, int32_t storable, int32_t base_dependent,
                          uint32_t scaled_base, int32_t palette_index, uint32_t game_colour);
// The grid cells of a span's pixels, in order: pixels ends[i - 1] (0 for the first) to ends[i] lie
// in cells[i]. A span across cells is recorded at once, each cell taking the bits of its own pixels.
// Set by whoever starts a span (count too), and only the first count entries are read: a span
// that stops at once (most do, where records stand) would otherwise clear them for nothing.
struct ComposeSpanCells {
  static constexpr int32_t kMax = 16;
  int32_t count;
  int32_t ends[kMax];
  int64_t cells[kMax];
};

// The class-3 records of count pixels from pixel on, as many calls of compose_reuse_record (storable)
// would write them, each from the thread's pixel state at the call, with each pixel's colour, scaled
// base, palette index and game colour; the caller vouches that one state stands for them all, and
// one grid cell (the state's), or those of cells where it is given. The state is left as the last
// call would leave it.
void compose_reuse_record_span(int64_t pixel, int32_t count, const uint32_t* colours, int32_t base_dependent,
                               const uint32_t* scaled_base, const uint8_t* palette_index,
                               const uint32_t* game_colour, const ComposeSpanCells* cells = nullptr);
// The same records as written from the reset pixel state with palette entry tint_index noted (-1:
// none), in the grid cells given, leaving the thread's state alone: for pixels of a row composed
// beside another row's, whose state stands for that row's pixels.
void compose_reuse_record_span_reset(int64_t pixel, int32_t count, const uint32_t* colours, int32_t base_dependent,
                                     const uint32_t* scaled_base, const uint8_t* palette_index,
                                     const uint32_t* game_colour, int32_t tint_index, const ComposeSpanCells& cells);
// The class-3 records of count pixels from pixel on that are not storable and not base-dependent
// (a sample request stands for them), as many calls of compose_reuse_record would write them from
// the thread's pixel state, which the caller vouches stands for them all, in one grid cell.
void compose_reuse_record_unkept_span(int64_t pixel, int32_t count);
// The records of count pixels from pixel on where no pack record (cls 1) or no layer drew (cls 2), as
// many calls of compose_reuse_record (storable, base-dependent) would write them, each from the
// reset pixel state, with each pixel's scaled base, palette index and game colour; the caller vouches
// that one grid cell stands for them all and that the thread's state is the reset state. The state
// is left as the last call would leave it.
void compose_reuse_record_empty_span(int64_t pixel, int32_t count, int32_t cls, const uint32_t* scaled_base,
                                     const uint8_t* palette_index, const uint32_t* game_colour);
// The class of the record taken for pixel, or 0 when it must be composed; out holds the scaled
// game pixel and gets a class-3 pixel's stored colour.
int32_t compose_reuse_take(int64_t pixel, uint32_t* out, uint32_t game_colour);
// The calling thread's pixel now depends on palette index (256 or more: on every entry).
void compose_note_palette_use(int32_t index);
// Frees the planes, the grid, the snapshots and the regions; asks for a full compose ("memo freed").
void compose_reuse_release();
