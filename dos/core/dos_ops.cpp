// The three instances and their operation tables: one source serves the three, each table's
// entry 0 its instance; the entries the multiplexer hands on are the instances' shared kDosEntries.
#include "dos/core/dos_ops.h"

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/input/dos_input_route.h"
#include "dos/core/input/dos_input_script.h"
#include "dos/core/seq/dos_unit_blink.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_title.h"

namespace {

DosEngine g_instances[kDosInstances];
bool g_ready = false;

constexpr DosEngineOps ops_for(DosEngine* engine) {
  return DosEngineOps{
      engine,
      dos_input_translate,
      dos_input_wanted,
      dos_input_pending,
      dos_title_count_press,
      dos_title_input,
      dos_title_set_enabled,
      dos_birth_state,
      dos_birth_step_name,
      dos_frame_held,
      dos_preskin_stats,
      dos_preskin_stats2,
      dos_preskin_boxes,
      dos_preskin_boxes_flags,
      dos_preskin_bar,
      dos_preskin_bar_pixel,
      dos_preskin_held_windows,
      dos_preskin_box_for,
      dos_preskin_dropdowns,
      dos_preskin_box_count,
      dos_preskin_box_rects,
      dos_screen_scale,
      dos_saves_close,
      dos_saves_input,
      dos_saves_showing,
      dos_saves_open,
      dos_saves_mode,
      dos_aplay_set_zoom,
      [](DosEngine* e, const Rect* r) { dos_invalidate_rect(e, *r); },
      dos_overlay_remove,
      dos_overlay_add,
      dos_present_mode,
      dos_surface_reset,
      dos_back_screen,
      dos_colour_cycles,
      dos_fill_pixels,
      dos_port_plot,
      dos_put_span,
      dos_port_recolour,
      dos_draw_picture_clipped,
      dos_sixteen_colours,
      [](DosEngine*, int32_t font) { return dos_font_height(font); },
      dos_draw_text_shadow,
      dos_draw_text_plain,
      [](DosEngine*, const DosPort* port, const char* text) { return dos_text_width(port, text); },
      [](DosEngine*, const DosPort* port, char* buffer, int32_t width) { dos_fit_text(port, buffer, width); },
      [](DosEngine*, DosPort* port, DosSurface* s, int32_t scale) { dos_port_init(port, s, scale); },
      [](DosEngine*, DosSurface* s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) { dos_surface_dirty(s, x0, y0, x1, y1); },
      [](DosEngine*, DosSurface* s) { dos_surface_free(s); },
      [](DosEngine*, DosSurface* s, int32_t w, int32_t h, int32_t page) { dos_surface_alloc(s, w, h, page); },
      [](DosEngine*, DosSurface* s) { return dos_surface_take_dirty(s); },
      [](DosEngine*, DosPaletteCycles* c, const DosPalette* p, uint32_t* n) { return dos_palette_rgb8_cached(c, p, n); },
      dos_rdlg_set_draw_hook,
      dos_city_set_map_source,
      dos_bitmaps_overlay_data,
      dos_bitmap_data,
      dos_bitmaps_overlay_bits,
      dos_bitmap_find,
      dos_bitmap_get,
      dos_bitmaps_add_provider,
      dos_bitmaps_set_rules,
      dos_bitmap_variant,
      dos_bitmap_surface,
      dos_bitmaps_stat,
      dos_bitmaps_remove_provider,
      dos_bitmaps_overlay_count,
      dos_style_picture,
      dos_nation_colour,
      dos_base_picture_set,
      [](DosEngine* e) { return dos_unit_blink(e); },
      dos_frame_box,
  };
}

const DosEngineOps kOps[kDosInstances] = {ops_for(&g_instances[0]), ops_for(&g_instances[1]),
                                          ops_for(&g_instances[2])};

void ready() {
  if (g_ready) return;
  g_ready = true;
  for (int32_t i = 0; i < kDosInstances; ++i) {
    dos_engine_init(&g_instances[i], i);
    g_instances[i].entries = &kDosEntries;
  }
}

}  // namespace

DosEngine* dos_instance(int32_t index) {
  ready();
  return &g_instances[index >= 0 && index < kDosInstances ? index : 0];
}

const DosEngineOps* dos_engine_ops(int32_t index) {
  ready();
  return &kOps[index >= 0 && index < kDosInstances ? index : 0];
}
