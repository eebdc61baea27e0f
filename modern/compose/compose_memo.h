// The frame memo, which remembers the colour a picture asset gave at a sub-pixel phase so that
// neighbouring frames and bands need not sample the asset again, and the draw lists through which
// a pixel showing an animated asset asks to be composed again when its animation changes.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/compose/compose_thread.h"

// One entry of the direct-mapped memo (16 bytes).
struct ComposeMemoEntry {
  uint32_t tag;       // the picture tag (kind 1)
  uint32_t key;       // fraction x << 16 | fraction y
  uint32_t colour;    // ARGB as sampled, before tinting
  uint16_t generation;
  uint8_t units_x, units_y;
};
static_assert(sizeof(ComposeMemoEntry) == 16);

inline constexpr uint32_t kComposeMemoEntries = 1u << 20;
inline constexpr uint32_t kComposeMemoStripe = 48;  // entry i: stripe 48 + (i & 15)
// Behind the entries, a version word for every entry index modulo this count: odd while a writer
// changes an entry of it. Every index of a word has the same stripe, so its writers take turns.
inline constexpr uint32_t kComposeMemoVersions = 1u << 14;

// The asset sampler's phase tables, kept with the memo they serve.
struct ComposePhaseTables {
  double scale_x, scale_y;  // the scales they were built for
  int32_t width, height;    // phases per axis
  uint32_t* fractions_x;    // the fraction of each phase
  uint32_t* fractions_y;
};

// A memo with its key: valid for one pair of scales and one provenance stamp.
struct ComposeMemoBank {
  ComposeMemoEntry* memo = nullptr;  // made zeroed on first use
  uint16_t generation = 1;           // never 0 while live
  double scale_x = 0, scale_y = 0;
  int32_t stamps = 0;
  ComposePhaseTables phases{};
};
// This part's variables in the compositor's record (compose_record.h).
struct ComposeMemoPart {
  // The bank in use (its generation is compose_memo_generation) and the isolated compose's.
  ComposeMemoBank memo_bank{};
  ComposeMemoBank memo_isolated_bank{};
};

// The entry for the key, or null; the caller checks generation, tag, key and units itself, under
// the entry's stripe on the pool. Off the pool a new key re-keys the memo (and makes it).
ComposeMemoEntry* compose_memo_lookup(uint32_t tag, uint32_t units_x, uint32_t units_y, const ComposePixel* pixel);
// A band reads an entry without its stripe: the answer is a hit only when the entry held the whole
// key (generation, tag, key, units) as one writer left it, so it equals a fresh sample. Writers take
// the entry's stripe on the pool.
int32_t compose_memo_read(const ComposeMemoEntry* entry, uint32_t tag, uint32_t key, uint32_t units_x,
                          uint32_t units_y, uint32_t* colour);
void compose_memo_write(ComposeMemoEntry* entry, uint32_t tag, uint32_t key, uint32_t units_x, uint32_t units_y,
                        uint32_t colour);
// The slot index of a key (pure).
uint32_t compose_memo_index(uint32_t tag, uint32_t units_x, uint32_t units_y, uint32_t fraction_x,
                            uint32_t fraction_y);
void compose_memo_tick();
void compose_memo_swap();
void compose_memo_release();
// Frees both banks' memos and phase tables and advances their generations (skipping 0).
void compose_memo_free_banks();

// ---- draw lists
struct ComposeDrawItem {
  int32_t x, y;
  uint64_t due;  // clock ms of the colour's next change; -1 never
};
struct ComposeDrawList {
  ComposeDrawItem* items;
  int32_t count;
  int32_t capacity;  // 1024 at first, doubled when full
};
// A band of a compose; the compose entry keeps one per band.
struct ComposeBand {
  int32_t first_row, end_row;  // destination rows, the end exclusive
  Rect changed;                // union of the pixels the band wrote
  uint64_t reused, composed, no_asset, nothing_drawn;
  ComposeDrawList draws;
  // A private copy of the grid rows the band can touch, ORed into the grid after the bands.
  uint8_t* grid_slice;
  int64_t grid_slice_capacity;
  int64_t grid_slice_used;
  int32_t grid_slice_row;  // its first grid row
  // Sample-cache pixels the band recorded, with their earliest due time.
  Rect sample_rect;
  uint64_t sample_due;
  int32_t sample_recorded;
  uint64_t start_us, end_us;
  // The row scaler's scratch (3 x source width), and what is handed to it (null: none).
  uint32_t* scratch;
  int64_t scratch_capacity;
  uint32_t* scratch_given;
};
void compose_draw_list_free(ComposeDrawList* list);
void compose_draw_append(int32_t x, int32_t y, uint64_t due);
// Adds a pixel to the animation record and its damage tile (main thread).
void compose_damage_note(int32_t x, int32_t y, uint64_t due);
// Replays a band's list into the damage state, in order, and empties it.
void compose_draw_list_replay(ComposeDrawList* list);

// The cell composer's cache of terrain cells: freed, zeroed, its generation bumped.
void compose_record_cache_free();
