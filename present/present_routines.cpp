// The controller's one installation into present_routines: what w16 and the machine call of it.
#include "present/present_routines.h"

#include "host/host_api.h"
#include "host/host_translate.h"
#include "host/host_verify.h"
#include "modern/modern_routines.h"
#include "present/core_events.h"
#include "present/core_reentry.h"
#include "present/core_services.h"
#include "present/diag/core_tick_stats.h"
#include "present/diag/present_trace.h"
#include "present/diag/input_latency.h"
#include "present/diag/speed_log.h"
#include "present/pres_advance.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_show.h"
#include "present/pres_verify.h"
#include "present/pres_queries.h"
#include "present/pres_route.h"
#include "present/pres_window_list.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_dispatch.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_scroll.h"

namespace {
// The side column of the Modern window layers: the width they lay out while switched on and
// built, else the one their record keeps while they are active.
int32_t layers_side_column(int32_t* width) {
  if (modern_routines.compose_layers_side_width(width)) return 1;
  *width = 0;
  if (!modern_routines.compose_layers_active()) return 0;
  *width = modern_routines.compose_layers_record_side_width();
  return 1;
}

void register_host_routines(HostScaledCursorRoutine cursor, HostGlyphRasterizer glyphs, void* glyph_context) {
  modern_routines.pack_set_cursor_host_setter(cursor);
  modern_routines.pack_set_glyph_rasterizer(glyphs, glyph_context);
}

// The host reads the verify mode here, once, for everyone; the speed log and the present trace
// read their own variables.
void open_diagnostics() {
  speed_log_open_environment();
  present_trace_open_environment();
  host_modern_verify_read();
  pres_dos_frame_set_verify(host_modern_verify());
  pres_verify_read_environment();
}

void view_factors(int32_t* fx, int32_t* fy) { pres_view_factors(pres_view(), fx, fy); }

int32_t presented_picture(const uint32_t** pixels, int32_t* width, int32_t* height) {
  const Surface* s = pres_presented_surface_ref();
  *pixels = s != nullptr ? s->pixels : nullptr;
  *width = s != nullptr && s->pixels != nullptr ? s->width : 0;
  *height = s != nullptr && s->pixels != nullptr ? s->height : 0;
  return *pixels != nullptr ? 1 : 0;
}
int32_t wl_view_scale(int32_t* fit, int32_t* out_w, int32_t* src_w, int32_t* factor_x) {
  const ViewMapping* v = pres_view();
  *fit = *out_w = *src_w = *factor_x = 0;
  if (v == nullptr) return 0;
  *fit = v->fit;
  *out_w = v->out_w;
  *src_w = v->src_w;
  *factor_x = v->factor_x;
  return 1;
}
}  // namespace

void present_install_routines() {
  // The controller's reset of its layout forgets the translator's held keys and buttons with it.
  pres_host_slots.input_state_reset = host_input_state_reset;
  // The host's exit and fault routines write the presentation-diag block.
  host_hook_routines.write_diagnostics = pres_diag_dump;
  present_routines = PresentRoutines{
      .reentry_enter = core_reentry_enter,
      .reentry_leave = core_reentry_leave,
      .reentry_held = core_reentry_held,
      .count_region_overflow = core_count_region_overflow,
      .report_call = core_report_call,
      .frame_tick = core_frame_tick,
      .emit_draw = core_emit_draw_event,
      .emit_damage = core_emit_damage_event,
      .emit_bitmap = core_emit_bitmap_event,
      .emit_palette = core_emit_palette_event,
      .emit_create = core_emit_create_event,
      .emit_window = core_emit_window_event,
      .emit_move = core_emit_move_event,
      .emit_raise = core_emit_raise_event,
      .emit_control = core_emit_control_event,
      .emit_listbox = core_emit_listbox_event,
      .emit_edit = core_emit_edit_event,
      .emit_menu = core_emit_menu_event,
      .emit_cursor = core_emit_cursor_event,
      .emit_sound = core_emit_sound_event,
      .emit_resize = core_emit_resize_event,
      .cursor_changed = pres_cursor_changed,
      .one_to_one_active = pres_one_to_one_active,
      .native_windows = pres_native_windows,
      .layers_side_column = layers_side_column,
      .core_frame = pres_core_frame,
      .note_screen_damage = pres_set_frame_parts,
      .note_palette_damage = pres_set_popup_parts,
      .layer_rects = pres_layer_client_rects,
      .input_take = pres_input_take,
      .route_input = pres_route_input,
      .route_text = pres_route_text,
      .host_init = pres_init,
      .open_diagnostics = open_diagnostics,
      .register_host_routines = register_host_routines,
      .set_host_frame = pres_set_host_frame,
      .set_monitor_size = pres_set_monitor_size,
      .set_timing = pres_set_timing,
      .set_focus = pres_set_focus,
      .present_reason = pres_present_reason,
      .follows_core_frames = pres_follows_core_frames,
      .picture = pres_picture,
      .presented_picture = presented_picture,
      .screen_kind = pres_screen_kind,
      .active_kind = pres_active_kind,
      .wants_input = pres_wants_input,
      .popup_to_game = pres_popup_to_game,
      .mag_tracking = pres_mag_tracking,
      .client_to_game_part = pres_client_to_game_part,
      .pointer_scale = pres_pointer_scale,
      .view_factors = view_factors,
      .special_cursor = pres_special_cursor,
      .special_cursor_image = pres_special_cursor_image,
      .point_hits_region = pres_point_hits_region,
      .layout_generation = pres_layout_generation,
      .present_w16_screen = w16_present_screen,
      .choose_kind = pres_choose_kind,
      .kind_in_force = pres_kind_in_force,
      .set_initial_kind = [](int32_t kind) { return pres_set_initial_kind(kind, nullptr); },
      .set_one_to_one = pres_set_one_to_one,
      .set_popup_scale = pres_set_popup_scale,
      .set_tool_scale = pres_set_tool_scale,
      .set_crt_scanlines = pres_set_crt_scanlines,
      .set_native_windows = pres_set_native_windows,
      .core_has_capture = pres_core_has_capture,
      .set_w16_skin = w16_set_skin,
      .hold_game = pres_hold_game,
      .hold_game_end = pres_hold_game_end,
      .w16_relayout_needed = w16_native_relayout_needed,
      .get_scaling = pres_get_scaling,
      .set_scaling = pres_set_scaling,
      .one_to_one = pres_one_to_one,
      .crt_scanlines = pres_crt_scanlines,
      .dos_available = [] { return pres_ops(1) != nullptr ? 1 : 0; },
      .select_dos_instance = pres_select_dos_instance,
      .startup_start = pres_startup_start,
      .startup_is_native = pres_startup_is_native,
      .startup_prefilter = pres_startup_prefilter,
      .startup_hold_keys = pres_startup_hold_keys,
      .startup_finish = pres_startup_finish,
      .startup_feed = pres_startup_feed,
      .startup_end = pres_startup_end,
      .speed_log_on = speed_log_on,
      .speed_log_sample = speed_log_sample,
      .speed_log_poll_mark = speed_log_poll_mark,
      .speed_log_add_wait = speed_log_add_wait,
      .speed_log_input_dropped = speed_log_input_dropped,
      .speed_log_input_begin = speed_log_input_begin,
      .speed_log_show = [](uint64_t start_us) { speed_log_section(kSpeedShows, start_us); },
      .modern_draws = [] { return modern_routines.compose_is_on(); },
      .wl_admit = pres_wl_admit,
      .wl_reason = pres_wl_reason,
      .wl_windows = pres_wl_windows,
      .wl_68k_panels = pres_wl_68k_panels,
      .wl_map_window_rect = pres_wl_map_window_rect,
      .wl_map_panel_rect = pres_wl_map_panel_rect,
      .wl_view_box = pres_wl_view_box,
      .frame_pending = pres_frame_pending,
      .tool_factor = pres_tool_factor,
      .render_panel = pres_render_panel,
      .popup_hold = pres_popup_hold,
      .rect_in_scaled_popup = pres_rect_in_scaled_popup,
      .set_window_mode_68k = pres_set_window_mode_68k,
      .w16_set_native_flag = w16_set_map_fill,
      .w16_window_frameless = w16_window_frameless,
      .wl_client_point = [](int32_t x, int32_t y, int32_t* cx, int32_t* cy) {
        const ViewMapping* v = pres_view();
        return v != nullptr ? pres_view_client_point(v, x, y, cx, cy) : 0;
      },
      .wl_view_scale = wl_view_scale,
      .wl_render_label = pres_wl_render_label,
      .w16_force_hit = w16_force_hit,
      .w16_scroll_repeat = w16_scroll_repeat,
      .w16_scroll_track_info = w16_scroll_track_info,
      .w16_request_native_menus = w16_request_native_menus,
      .w16_menu_bar_window = w16_menu_bar_window,
      .w16_menu_item_info = w16_menu_item_info,
      .w16_open_native_menu = w16_open_native_menu,
      .speed_log_mark = speed_log_mark,
  };
}
