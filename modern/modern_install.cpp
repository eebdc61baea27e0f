// Fills the lower layers' table of the Modern subsystem with what is built: the compositor's
// facade and start-up's three routines, the provenance stores and the window layers. The slots of the parts still to
// come keep their bodies.
#include "modern/chrome/chrome_pass.h"
#include "modern/chrome/chrome_scan.h"
#include "modern/chrome/chrome_status.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_images.h"
#include "modern/compose/compose_jobs.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_query.h"
#include "modern/compose/compose_ring.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_state.h"
#include "modern/layers/layers.h"
#include "modern/modern_routines.h"
#include "modern/pack/pack_cursors.h"
#include "modern/pack/pack_glyphs.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_reader.h"
#include "modern/screens/modern_startup.h"

static void modern_install_layers(ModernRoutines& r);
static void modern_install_startup(ModernRoutines& r);

void modern_install_routines() {
  ModernRoutines& r = modern_routines;
  r.compose_enabled = compose_enabled;
  r.compose_set_enabled = compose_set_enabled;
  r.compose_ready = compose_ready;
  r.compose_status_text = compose_status_text;
  r.compose_is_on = compose_is_on;
  r.compose_set_clock = compose_set_clock;
  r.compose_stats = compose_stats;
  r.compose_windowless_pass = compose_windowless_pass;
  r.compose_mirror_check = compose_mirror_check;
  r.compose_sync = compose_sync;
  r.compose_pass_count = [] { return static_cast<int32_t>(compose_change_count()); };
  r.compose_prepare = compose_arm_provenance;
  r.compose_set_cache_budget = compose_set_image_budget;
  r.compose_load_pack = compose_load_pack;
  r.compose_cover_rects = compose_cover_rects;
  r.compose_async_pending = compose_cover_count;
  r.compose_redraws_taken = compose_anim_throttle;
  r.compose_timer_due = compose_anim_is_due;
  r.compose_anim_due = compose_wake_due;
  r.compose_late_redraw = compose_replay_timed;
  r.compose_note_timed_work = compose_anim_throttle_by;
  r.compose_images = compose_images;
  r.compose_frame = compose_frame;
  r.compose_async_busy = compose_async_busy;
  r.compose_set_async = compose_set_reuse_recorded;
  r.compose_set_own_clock = compose_set_reuse_enabled;
  r.compose_set_vskip_wanted = compose_set_vskip_wanted;
  r.compose_start_async = compose_frame_async;
  r.compose_finish_async = compose_async_wait;
  r.compose_async_result = compose_async_take;
  r.compose_thread_share = compose_thread_share;
  r.compose_set_large = compose_set_banded_isolated;
  r.compose_whole_pass = compose_drop_sample_cache;
  r.compose_frame_mode = compose_frame_mode;
  r.compose_plain = compose_frame_snapshot;

  // The scroll blit and the palette steps' cell query
  r.compose_take_scroll = compose_scroll_take;
  r.compose_shift = compose_scroll_blit;
  r.compose_uncovered_strip = compose_scroll_taken_strip;
  r.compose_palette_step = compose_cells_with;
  r.compose_set_job_merge = compose_set_job_merge;
  r.compose_plan_jobs = compose_projection_jobs;
  r.compose_long_jobs = compose_long_jobs;
  r.compose_overlay_pass = compose_overlay_slot;
  r.compose_ring_override = compose_ring_override;

  // The provenance stores
  r.pack_prov_reset = pack_prov_reset;
  r.pack_prov_observe = pack_prov_observe;
  pack_prov_install();
  pack_glyphs_install();
  pack_cursors_install();
  r.pack_set_glyph_rasterizer = pack_set_glyph_rasterizer;
  pack_reader_install();

  // The chrome's window scan runs at each frame intake; its radio buttons' hover asks for repaints.
  pack_routines.menu_bar = chrome_window_scan;
  r.chrome_repaint_due = chrome_any_radio_changed;
  // The chrome pass over what the controller composed: its measure is the pass's mark mode, a met
  // need its force flag; the compositor marks what it recomposed for the Status window's cache.
  pack_routines.chrome_mark = modern_chrome_mark;
  r.chrome_draw = chrome_pass_over;
  r.chrome_overlay = chrome_pass_mark;
  r.chrome_need_met = chrome_set_force;
  r.chrome_pass_kind1 = chrome_pass_kind1;
  r.chrome_pass_kind2 = chrome_pass_kind2;

  modern_install_layers(r);
  modern_install_startup(r);
}

// The startup screens: the controller's windows presentation hands their canvas over while they
// show, and its listeners feed their phase record.
static void modern_install_startup(ModernRoutines& r) {
  r.startup_active = modern_startup_active;
  r.startup_free = modern_startup_reset;
  r.startup_surface = modern_startup_surface;
  r.startup_frame = modern_startup_frame;
  r.startup_pointer = modern_startup_pointer_image;
  r.startup_screen_name = modern_startup_view_name;
  r.startup_step = modern_startup_step;
  r.startup_take_drawn = modern_startup_take_drawn;
  r.startup_birth = modern_startup_birth;
  r.startup_state_line = modern_startup_status;
  r.startup_on_call = modern_startup_on_call;
  r.startup_on_window_event = modern_startup_on_window_event;
  r.startup_note_input = modern_startup_intro_key;
  r.startup_wants_input = modern_startup_routed_wants;
  r.startup_input = modern_startup_input;
  r.startup_idle_input = modern_startup_synthesise;
  r.startup_wants = modern_saves_swallow_key;
  r.startup_finish = modern_saves_finish;
  r.saves_screen = modern_saves_screen;
  r.saves_state = modern_saves_mode;
  r.saves_event = modern_saves_input;
}

// The window layers; the older slots keep the controller's names for them.
static void modern_install_layers(ModernRoutines& r) {
  r.compose_damage_add = compose_damage_add;
  r.compose_layers_on = compose_layers_on;
  r.compose_layers_refresh = compose_layers_refresh;
  r.compose_layers_reset = compose_layers_reset;
  r.compose_layer_client_rect = compose_layer_source_rects;
  r.compose_layer_hit = compose_layer_hit;
  r.compose_layers_active = compose_layers_active;
  r.compose_layers_side_width = compose_map_client_x;
  r.compose_layers_record_side_width = compose_layers_record_side_width;
  r.compose_layers_size_differs = compose_screen_needs_layout;
  r.compose_layers_propose_size = compose_screen_for_output;
  r.compose_native_windows = compose_native_windows;
  r.compose_set_native_windows = compose_set_native_windows;
  r.compose_load_chrome = compose_layers_set_pattern;
  r.compose_layers_present = compose_layers_present;
  r.compose_layers_frame_surface = compose_layers_surface;
  r.compose_layers_present_due = compose_layers_pending;
  r.compose_set_overlay_rects = compose_set_overlay_rects;
  r.compose_layers_object = compose_layers_object;
  r.compose_window_snapshot = compose_window_snapshot;
  r.compose_layer_rects = compose_layer_rects;
  r.compose_popup_rects = compose_popup_rects;
  r.compose_tool_rects = compose_tool_rects;
  r.compose_layers_popup_rects = compose_layers_popup_rects;
  r.compose_layers_tool_rects = compose_layers_tool_rects;
  r.compose_map_layer_origin = compose_map_layer_origin;
  r.compose_layers_damage_list = compose_layers_damage_list;
  r.compose_layers_damage_box = compose_layers_damage_box;
  r.compose_layers_verify = compose_layers_verify;
  r.compose_layers_verify_first = compose_layers_verify_first;
}
