// Fills the lower layers' table of the zoom subsystem with what is built: the world snapshot and
// its square queries, the appearance key, the sprite library, the square picture, and the layer's view of
// the game (its entries, levels, map window and copy), its layout, rendering and composition. The slots of the parts still to come keep their bodies.
#include <cstring>

#include "w16/gdi/w16_tags.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_overlay.h"
#include "zoom/dos/zoom_pmap.h"
#include "zoom/layer/zoom_box.h"
#include "zoom/layer/zoom_steps.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_press.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/layer/zoom_verify.h"
#include "zoom/world/zoom_key.h"
#include "zoom/world/zoom_paint.h"
#include "zoom/world/zoom_square.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_routines.h"
#include "zoom/zoom_state.h"

namespace {

// The compositor's label buffer holds the name centred in its 300 x 20 box at (x, y); the label
// painter places it one square lower and 16 pixels right of its point, so the point moves back.
void zoom_label_text_slot(const char* text, int32_t x, int32_t y, const ZoomPort* port, uint32_t* tags) {
  if (port == nullptr) return;
  W16TagBlock plane{tags, nullptr, static_cast<uint32_t>(port->pitch) * static_cast<uint32_t>(port->height), 0};
  zoom_city_name_label_tagged(text, x + 134, y - 32, *port, Rect{0, 0, port->width, port->height},
                              tags != nullptr ? &plane : nullptr);
}

int32_t zoom_city_label_slot(const WorldSnapshot* s, int32_t city, ZoomCityLabel* out) {
  ZoomWorldCityLabel l{};
  const int32_t owner = zoom_world_city_label(s, city, &l);
  if (out != nullptr)
    *out = ZoomCityLabel{l.number_shown, l.number_left, l.number_top, l.number_right, l.number_bottom,
                         l.name_width, l.name_top, l.name_height};
  return owner;
}

// The city labels' colours: the game's colour for EGA colour 14 with the colour translation of the
// square painter's port (text map[t], shadow map[0]), and the nations' own colours.
int32_t zoom_label_colours_slot(const WorldSnapshot* s, ZoomLabelColours* out) {
  if (s == nullptr || out == nullptr || zoom_colours_read() == 0) return 0;
  const ZoomColourState& k = zoom_colours();
  out->text_index = k.ega_to_system[14];
  out->transparent = k.transparent;
  std::memcpy(out->map, k.remap, sizeof out->map);
  std::memcpy(out->nation, k.light, sizeof out->nation);
  return 1;
}

}  // namespace

void zoom_install_routines() {
  ZoomRoutines& r = zoom_routines;
  r.world_snapshot = zoom_world_refresh;
  r.world_copy = zoom_world_taken;
  r.zoom_world_serial = [] { return zoom_world_copy_record()->generation; };
  r.zoom_world_terrain_key = zoom_world_terrain_key;
  r.zoom_world_terrain = zoom_world_terrain;
  r.zoom_world_rows = zoom_world_rows;
  r.zoom_world_square_layers = zoom_world_square_layers;
  r.zoom_world_has_special = zoom_world_has_special;
  r.zoom_world_has_hut = zoom_world_has_hut;
  r.zoom_world_city_at = zoom_world_city_at;
  r.zoom_world_unit_at = zoom_world_unit_at;
  r.zoom_square_build = zoom_sprites_refresh;
  r.zoom_world_resets = zoom_sprites_rebuilds;
  r.zoom_square_quarters = zoom_square_picture;
  r.zoom_label_text = zoom_label_text_slot;
  r.zoom_city_label = zoom_city_label_slot;
  r.zoom_monochrome = [] { return zoom_colours().monochrome; };
  r.zoom_label_colours = zoom_label_colours_slot;
  r.zoom_dos_art_counters = zoom_dos_art_counters;
  r.zoom_register_map_provider = pmap_install;
  r.zoom_set_unexplained_log = zoom_set_unexplained_log;
  r.zoom_check_counters = pmap_check_counters;
  r.set_dos_instance = pmap_follow_instance;
  zoom_steps().pmap_install = pmap_install;
  zoom_steps().pmap_on_call = pmap_on_call;
  zoom_steps().pmap_on_window_event = pmap_on_window_event;
  zoom_steps().dos_overlay_sync = zoom_dos_overlay_sync;
  zoom_steps().dos_refresh = zoom_dos_refresh;
  r.zoom_paint_square = zoom_paint_square_checked;
  r.zoom_paint_city_label = [](int32_t, const char* name, int32_t px, int32_t py, const ZoomPort* target,
                               const Rect* clip) {
    if (name != nullptr && target != nullptr && clip != nullptr) zoom_city_name_label(name, px, py, *target, *clip);
  };
  r.zoom_dos_paint_terrain = zoom_dos_paint_terrain_checked;
  r.zoom_dos_paint_unit = zoom_dos_paint_unit_checked;
  r.zoom_dos_city_label_rect = zoom_dos_city_label_rect_checked;
  r.zoom_dos_paint_city_label = zoom_dos_paint_city_label_checked;

  r.reset = [] { zoom_reset(); };
  r.level = zoom_level;
  r.set_level = zoom_set_level_slot;
  r.zoom_set_level = zoom_set_level_checked;
  r.command = zoom_command_slot;
  r.in_blocked = zoom_in_blocked;
  r.point_on_map = zoom_host_point_on_map;
  r.ring_press = zoom_ring_press;
  r.box_rect = zoom_box_rect;
  r.take_core_frame = zoom_take_core_frame;
  r.sync = zoom_sync;
  r.on_call = zoom_on_call;
  r.on_window_event = zoom_on_window_event;
  r.stats_line = zoom_stats_line;
  r.zoom_blink_square = zoom_blink_square;
  r.zoom_map_window = zoom_map_window_clip;
  r.zoom_point_in_layer = zoom_point_in_layer;
  r.zoom_point_in_view = zoom_point_in_view;
  r.zoom_snes_square = zoom_map_window_copy;
  r.snes_art = zoom_snes_art;
  r.zoom_verify_hold = zoom_verify_request;
  r.zoom_take_damage = zoom_take_changed_rect;
  r.zoom_view = zoom_view_record;
  r.zoom_view_serial = [] { return static_cast<uint32_t>(zoom_view()->generation); };
  r.zoom_view_map_window = [] { return zoom_view()->window; };

  r.layer_shown = zoom_layer_shown;
  r.layer_rects = zoom_layer_rects;
  r.largest_rect = zoom_largest_rect;
  r.released_rect = zoom_take_damage;
  r.change_pending = zoom_needs_compose;
  r.compose = zoom_compose;
  r.layer_rect_for = zoom_layer_rect_for;
  r.zoom_mark_world_rect = zoom_invalidate_world;
  r.zoom_request_redraw = zoom_request_redraw_slot;
  r.zoom_set_reason = zoom_set_reason;
}
