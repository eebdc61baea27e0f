// The compositor's central state and its facade: its request for a full compose, generations,
// mode flags, animation timing and statistics, a part of the compositor's record
// (compose_record.h), written on the main thread only (the words that bands write too are atomics). The facade is what
// start-up, the Options window and the controller call through modern_routines.
#pragma once
#include <atomic>
#include <cstdint>

#include "host/host_rect.h"
#include "modern/modern_routines.h"

// The statistics record's counters by position (the controller's "comp" event reads four).
enum ComposeStat : int32_t {
  kStatComposed = 0,     // given a composed colour, newly or reused
  kStatNoAsset = 1,      // left as drawn: no pack asset applies to the tag
  kStatNothingDrawn = 2, // left as drawn: no layer drew anything
  kStatReused = 3,       // taken from an earlier compose
  kStatJobPasses = 4,
  kStatJobRects = 5,
  kStatJobCounts = 6,
  kStatBandedComposes = 7,
  kStatBands = 8,
};
// This part's variables in the compositor's record (compose_record.h).
struct ComposeStatePart {
  // ---- the facade's own variables
  int32_t modern_on{};                   // the Modern setting
  int32_t prov_armed{};                  // armed before the game started; never cleared
  const char* pack_message = "no pack";  // of the last pack load
  // ---- the request for a full compose: the first reason since the last full compose wins
  int32_t full_pending = 1;
  const char* full_reason = "start";  // null once taken
  int32_t full_reason_code{};         // cause handed to the covers scan (0: none)
  // ---- generations and counters
  uint32_t epoch{};  // bumped by every whole-picture invalidation
  int32_t zoom_generation = 1;
  int32_t prov_stamps_seen{};
  int32_t text_generation_seen{};
  std::atomic<int32_t> walls_asset{-1};  // -1 none
  int32_t change_generation{};
  int32_t change_tables_off{};
  // ---- mode flags of a compose
  int32_t caches_off{};
  int32_t on_pool{};
  int32_t isolated{};
  int32_t reuse_recorded{};
  int32_t reuse_enabled = 1;
  int32_t frame_matched{};
  int32_t no_tiles{};
  int32_t async_allowed{};
  int32_t banded_isolated{};
  int32_t parallel_layers{};
  int32_t trace_on{};
  // ---- inputs of the next frame begin
  int32_t text_mask_stale = 1;
  int32_t regions_pending{};
  int32_t frames_pending{};
  int32_t palette_dirty{};
  uint8_t palette_changed[256]{};
  uint8_t palette_unsafe[256]{};
  // ---- animation timing, in milliseconds of the animation clock
  int64_t anim_clock{};
  int64_t wake_deadline = -1;  // -1 none
  Rect anim_rect{};
  int64_t anim_due{};
  int32_t anim_pending{};
  Rect redraw_rect{};
  uint64_t redraw_due{};
  int32_t redraw_pending{};
  // While set the controller takes no animation redraws or wake-ups (a hold of the frame services).
  int32_t hold{};
  // Per pack asset whose animation starts at its first draw: that clock time + 1, 0 not drawn yet.
  // Bands store into it at once (every writer of a frame stores the same value).
  std::atomic<uint64_t>* asset_first_use{};
  int32_t asset_first_use_count{};
  ComposeStats stats_record{};
};

// Sets the request unless one is pending: the first reason stays.
void compose_request_full(const char* reason);
// Reallocates compose_asset_first_use zeroed for count assets (none for 0).
void compose_asset_first_use_resize(int32_t count);

// ---- the facade
int32_t compose_arm_provenance();
void compose_set_image_budget(uint64_t bytes);
int32_t compose_load_pack(const char* path);
const char* compose_status_text();
void compose_set_enabled(int32_t flag);
int32_t compose_enabled();
int32_t compose_is_on();
int32_t compose_ready();
// 1 when the compositor is on and the pack draws map squares (a terrain sheet or animated cells).
int32_t compose_pack_draws_map();
int32_t compose_prov_live();
int32_t compose_tagging_on();
void compose_set_tagging(int32_t flag);
void compose_set_clock(uint64_t time_us);
const ComposeStats* compose_stats();

inline constexpr const char* kComposeRestartMessage =
    "the provenance was off when the game started (restart with the pack)";
