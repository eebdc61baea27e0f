// The compositor's central variables and its facade: arming the provenance, loading a pack and
// the on, ready and status answers built from the setting, the pack and the Win16 tagging.
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_anim.h"

#include <cstring>

#include "modern/compose/compose_services.h"
#include "modern/compose/compose_terrain.h"
#include "modern/pack/pack_routines.h"
#include "w16/gdi/w16_tags.h"

int32_t compose_modern_on;
int32_t compose_prov_armed;
const char* compose_pack_message;
int32_t compose_full_pending;
const char* compose_full_reason;
int32_t compose_full_reason_code;
uint32_t compose_epoch;
int32_t compose_zoom_generation;
int32_t compose_prov_stamps_seen;
int32_t compose_text_generation_seen;
std::atomic<int32_t> compose_walls_asset{-1};
int32_t compose_change_generation;
int32_t compose_change_tables_off;
int32_t compose_caches_off;
int32_t compose_on_pool;
int32_t compose_isolated;
int32_t compose_reuse_recorded;
int32_t compose_reuse_enabled;
int32_t compose_frame_matched;
int32_t compose_no_tiles;
int32_t compose_async_allowed;
int32_t compose_banded_isolated;
int32_t compose_parallel_layers;
int32_t compose_trace_on;
int32_t compose_text_mask_stale;
int32_t compose_regions_pending;
int32_t compose_frames_pending;
int32_t compose_palette_dirty;
uint8_t compose_palette_changed[256];
uint8_t compose_palette_unsafe[256];
int64_t compose_anim_clock;
int64_t compose_wake_deadline;
Rect compose_anim_rect;
int64_t compose_anim_due;
int32_t compose_anim_pending;
Rect compose_redraw_rect;
uint64_t compose_redraw_due;
int32_t compose_redraw_pending;
int32_t compose_hold;
std::atomic<uint64_t>* compose_asset_first_use;
int32_t compose_asset_first_use_count;
ComposeStats compose_stats_record;

void compose_state_reset() {
  compose_modern_on = 0;
  compose_prov_armed = 0;
  compose_pack_message = "no pack";
  compose_full_pending = 1;
  compose_full_reason = "start";
  compose_full_reason_code = 0;
  compose_epoch = 0;
  compose_zoom_generation = 1;
  compose_prov_stamps_seen = 0;
  compose_text_generation_seen = 0;
  compose_walls_asset.store(-1);
  compose_change_generation = 0;
  compose_change_tables_off = 0;
  compose_caches_off = 0;
  compose_on_pool = 0;
  compose_isolated = 0;
  compose_reuse_recorded = 0;
  // The built-in default allows reuse across composes.
  compose_reuse_enabled = 1;
  compose_frame_matched = 0;
  compose_no_tiles = 0;
  compose_async_allowed = 0;
  compose_banded_isolated = 0;
  compose_parallel_layers = 0;
  compose_trace_on = 0;
  compose_text_mask_stale = 1;
  compose_regions_pending = 0;
  compose_frames_pending = 0;
  compose_palette_dirty = 0;
  std::memset(compose_palette_changed, 0, sizeof compose_palette_changed);
  std::memset(compose_palette_unsafe, 0, sizeof compose_palette_unsafe);
  compose_anim_clock = 0;
  compose_wake_deadline = -1;
  compose_anim_rect = Rect{0, 0, 0, 0};
  compose_anim_due = 0;
  compose_anim_pending = 0;
  compose_redraw_rect = Rect{0, 0, 0, 0};
  compose_redraw_due = 0;
  compose_redraw_pending = 0;
  compose_hold = 0;
  compose_asset_first_use_resize(0);
  compose_stats_reset();
}

namespace {
// The process starts with the state above; the memo and cache pointers are zero before it runs.
[[maybe_unused]] const bool g_compose_state_ready = (compose_state_reset(), true);
}  // namespace

void compose_request_full(const char* reason) {
  compose_full_pending = 1;
  if (compose_full_reason == nullptr) compose_full_reason = reason;
}

void compose_stats_reset() { compose_stats_record = ComposeStats{}; }

void compose_asset_first_use_resize(int32_t count) {
  delete[] compose_asset_first_use;
  compose_asset_first_use = count > 0 ? new std::atomic<uint64_t>[static_cast<size_t>(count)]() : nullptr;
  compose_asset_first_use_count = count > 0 ? count : 0;
}

int32_t compose_arm_provenance() {
  if (compose_prov_armed == 0) {
    w16_set_chrome_tagging(1);
    compose_prov_armed = 1;
  }
  return 0;
}

void compose_set_image_budget(uint64_t bytes) { pack_routines.set_image_budget(bytes); }

int32_t compose_load_pack(const char* path) {
  pack_routines.unload();
  if (path == nullptr) {
    compose_pack_message = "no pack";
    return 0;
  }
  const char* message = compose_pack_message;
  if (pack_routines.load(path, &message) != 0) {
    if (message != nullptr) compose_pack_message = message;
    return -1;
  }
  compose_pack_message = compose_prov_armed != 0 ? "" : kComposeRestartMessage;
  return 0;
}

int32_t compose_tagging_on() { return w16_chrome_tagging_on() != 0 ? 1 : 0; }
void compose_set_tagging(int32_t flag) { w16_set_chrome_tagging(flag != 0 ? 1 : 0); }
int32_t compose_prov_live() { return compose_prov_armed != 0 && compose_tagging_on() != 0 ? 1 : 0; }

const char* compose_status_text() {
  if (pack_routines.is_loaded() != 0 && compose_prov_live() == 0) return kComposeRestartMessage;
  return compose_pack_message;
}

void compose_set_enabled(int32_t flag) {
  const int32_t on = flag != 0 ? 1 : 0;
  if (on == compose_modern_on) return;
  compose_modern_on = on;
  compose_invalidate();
}

int32_t compose_enabled() { return compose_modern_on; }

int32_t compose_ready() { return pack_routines.is_loaded() != 0 && compose_prov_live() != 0 ? 1 : 0; }

int32_t compose_is_on() { return compose_modern_on != 0 && compose_ready() != 0 ? 1 : 0; }

int32_t compose_pack_draws_map() {
  if (compose_is_on() == 0) return 0;
  const PackState* pack = pack_routines.get();
  return pack != nullptr && ((pack->terrain_sheet >= 0 && compose_squares_valid != 0) || pack->asset_count > 0) ? 1 : 0;
}

void compose_set_clock(uint64_t time_us) {
  if (compose_is_on() != 0) compose_clock_store(time_us);
}

const ComposeStats* compose_stats() { return &compose_stats_record; }
