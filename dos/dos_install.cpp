// What the lower layers reach of the DOS engine: the multiplexer over the three instances.
#include "dos/core/dos_engine.h"
#include "dos/core/dos_mux.h"
#include "dos/core/dos_ops.h"
#include "dos/dos_routines.h"
#include "dos/draw/dos_ega.h"
#include "dos/menus/dos_menu_stats.h"
#include "dos/play/dos_saves.h"
#include "dos/reports/dos_lexo.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos/leader/dos_world_map.h"
#include "dos/reports/dos_graph.h"
#include "formats/dos/dosfmt_data.h"

namespace {

// Replaces the least working bodies in dos_routines with the engine's own functions. Slots whose
// signature already fits take a function's address; the others take captureless lambdas that
// supply an engine, convert an argument or loop over the instances. shown() looks up the shown
// instance's operations at each call, so an instance switch is followed without filling the table
// again. The sheet builders given to the data set call back through the table, so the slots must
// stay callable after the install.
const DosEngineOps* shown() { return dos_mux_shown_ops(); }

// The shown instance's statistics line (which 0) or its second (1), copied through its operations.
const char* shown_stats_text(int32_t which) {
  // One static buffer per line, both of the larger size, so a caller can hold both texts at once.
  // The next call for the same line overwrites its text.
  static char text[2][kDosStatsLine > kDosStatsLine2 ? kDosStatsLine : kDosStatsLine2];
  char* out = text[which != 0 ? 1 : 0];
  const DosEngineOps* ops = shown();
  // Taken from the array, since sizeof out would give the size of a pointer.
  const int32_t capacity = static_cast<int32_t>(sizeof text[0]);
  if (which == 0) {
    ops->preskin_stats(ops->engine, out, capacity);
  } else {
    ops->preskin_stats2(ops->engine, out, capacity);
  }
  return out;
}

// The data set names a failed cut's source from the VGA table's rows.
const DosSheetSource* vga_sheet_sources(int32_t* count) {
  // Static because the caller gets a pointer to it; each call refills it. The table's row count
  // must not exceed kDosVgaSheetRows, the size of this array.
  static DosSheetSource sources[kDosVgaSheetRows];
  int32_t rows = 0;
  const DosSheetDescriptor* table = dos_style_sheet_table(&rows);
  for (int32_t r = 0; r < rows; ++r) sources[r] = DosSheetSource{table[r].source, table[r].type};
  if (count) *count = rows;
  return sources;
}

}  // namespace

// Touches three slots alone, so a program that needs no engine instance can install just these and
// keep the defaults elsewhere.
void dos_install_save_routines() {
  dos_routines.save_free_name = dos_save_free_name;
  dos_routines.sort_saves = dos_sort_saves;
  dos_routines.save_summary = dos_save_summary;
}

// Choices made through the table before this runs sit in dos_unset_mux, which this function does
// not copy over; engine masks and style flags meant for the multiplexer must be set afterwards.
void dos_install_routines() {
  DosRoutines& r = dos_routines;
  dos_install_save_routines();
  dos_install_report_routines();
  r.available = dos_mux_available;
  r.mux_enabled_mask = [] { return static_cast<int32_t>(dos_mux_enabled_mask()); };
  r.mux_shown_index = dos_mux_shown_index;
  r.mux_select = dos_mux_select;
  r.mux_stats_text = shown_stats_text;
  r.bitmaps_overlay_count = [] {
    // Operations and index both come from the current instance, so the count follows
    // mux_set_current rather than the shown instance.
    const DosEngineOps* c = dos_mux_current_ops();
    return c->bitmaps_overlay_count(c->engine, dos_mux_current_index());
  };
  r.presentation = dos_mux_presentation;
  r.mux_input_wanted = dos_mux_input_wanted;
  r.mux_input_translate = dos_mux_input_translate;
  r.mux_input_pending = dos_mux_input_pending;
  r.mux_title_tick = dos_mux_title_tick;
  r.mux_saves_input = dos_mux_saves_input;
  r.mux_saves_shown = [] { return shown()->saves_showing(shown()->engine); };
  r.mux_saves_scale = [] { return dos_saves_scale(shown()->engine); };
  r.dos_mux_set_engines = [](int32_t mask, int32_t initial) {
    dos_mux_set_engines(static_cast<uint32_t>(mask), initial);
  };
  r.dos_mux_title_enable = dos_mux_title_enable;
  r.dos_set_ega_style = [](int32_t flag) {
    // Sets the flag on every instance, whether or not the mask enables it.
    for (int32_t i = 0; i < kDosInstances; ++i) dos_set_ega_style(dos_instance(i), flag);
  };
  r.dos_set_pc98_style = [](int32_t flag) {
    for (int32_t i = 0; i < kDosInstances; ++i) dos_set_pc98_style(dos_instance(i), flag);
  };
  r.dos_ega_setup = dos_ega_setup;
  // The data set builds and frees the DOS VGA instance's sheets.
  r.style_sheets_reset = [] { dos_style_sheets_reset(dos_instance(0)); };
  r.style_sheets_build_vga = [](const DosPicture* const* pictures, const uint16_t* main_colours,
                                const uint16_t* second_colours, int32_t* failing_sheet) {
    return dos_style_sheets_build_vga(dos_instance(0), pictures, main_colours, second_colours, failing_sheet);
  };
  r.style_sheets_build_ega = [](const DosPicture* const* pictures, const uint16_t* main_colours,
                                const uint16_t* second_colours, int32_t* failing_sheet) {
    // The EGA builder takes a binding, not a bare array, so one is zeroed and only its pictures
    // are filled. It lives for this call alone.
    DosBinding binding{};
    // Copies pointers, not pictures; the caller's array must hold at least kDosSheetSources of
    // them.
    for (int32_t s = 0; s < kDosSheetSources; ++s) binding.pictures[s] = pictures[s];
    return dos_style_sheets_build_ega(dos_instance(0), &binding, main_colours, second_colours, failing_sheet);
  };
  r.style_sheet_table = vga_sheet_sources;
  // The data set reaches the sheets through the table's slots, which tests replace and restore.
  static constexpr DosSheetBuilders kTableSheets{
      [] { dos_routines.style_sheets_reset(); },
      [](const DosPicture* const* pictures, const uint16_t* main_colours, const uint16_t* second_colours,
         int32_t* failing_sheet) {
        // Reads the slot when called. A constant table could not take the slot's present value,
        // and a copy would miss a later replacement.
        return dos_routines.style_sheets_build_vga(pictures, main_colours, second_colours, failing_sheet);
      },
      [](const DosPicture* const* pictures, const uint16_t* main_colours, const uint16_t* second_colours,
         int32_t* failing_sheet) {
        return dos_routines.style_sheets_build_ega(pictures, main_colours, second_colours, failing_sheet);
      },
      [](int32_t* count) { return dos_routines.style_sheet_table(count); }};
  // Passes an address, which stays valid after the install returns because kTableSheets is static.
  dos_data_set_sheet_builders(&kTableSheets);
  r.dos_preskin_boxes_flags = [](Rect* rects, uint8_t* flags, int32_t n) {
    return shown()->preskin_boxes_flags(shown()->engine, rects, flags, n);
  };
  r.dos_preskin_bar = [] { return shown()->preskin_bar(shown()->engine); };
  r.dos_preskin_bar_pixel = [](int32_t x, int32_t y, uint32_t* colour) {
    return shown()->preskin_bar_pixel(shown()->engine, x, y, colour);
  };
  r.dos_preskin_held_windows = [](uint16_t* handles, int32_t n) {
    return shown()->preskin_held_windows(shown()->engine, handles, n);
  };
  r.dos_preskin_box_for = [](int32_t level) { return shown()->preskin_box_for(shown()->engine, level); };
  r.shown_ops = dos_mux_shown_ops;
  r.current_ops = dos_mux_current_ops;
  r.mux_set_current = dos_mux_set_current;
  r.mux_current_index = dos_mux_current_index;
  r.mux_set_zoom = dos_mux_set_zoom;
  r.mux_invalidate_rect = dos_mux_invalidate_rect;
  r.mux_set_draw_hook = dos_mux_set_draw_hook;
  r.mux_set_map_source = dos_mux_set_map_source;
  r.mux_birth_state = dos_mux_birth_state;
  r.mux_birth_step_name = dos_mux_birth_step_name;
  dos_install_lexo_routines();
  dos_install_palace_routines();
}

// The end-of-game history and world map the 68000 reports read.
void dos_install_report_routines() {
  DosRoutines& r = dos_routines;
  // Fills the DosPowerGraph that graph_nation_shown and graph_max then work on, so a caller reads
  // first.
  r.read_power_graph = dos_read_power_graph;
  r.graph_nation_shown = dos_graph_nation_shown;
  r.graph_max = dos_graph_max;
  r.rating_rank = dos_rating_rank;
  // The same order holds here: read the map, get the origin and shift from world_view_origin, then
  // pass both to world_map_cell for each square.
  r.read_world_map = dos_read_world_map;
  r.world_view_origin = dos_world_view_origin;
  r.world_map_cell = dos_world_map_cell;
}

// These slots need no adapters, as their signatures take no engine: they work on the records and
// values the caller passes in.
void dos_install_lexo_routines() {
  DosRoutines& r = dos_routines;
  r.lexo_name_field = dos_lexo_name_field;
  r.lexo_entry_name = dos_lexo_entry_name;
  r.lexo_topic = dos_lexo_topic;
  r.name_compare = dos_name_compare;
  r.lexo_build_index = dos_lexo_build_index;
  r.lexo_build_index_vga = dos_lexo_build_index_vga;
  r.lexo_index_hit = dos_lexo_index_hit;
  r.lexo_next_page_start = dos_lexo_next_page_start;
  r.lexo_find_entry = dos_lexo_find_entry;
  r.lexo_build_facts = dos_lexo_build_facts;
  r.lexo_heading_text = dos_lexo_heading_text;
  r.lexo_icon_pos = dos_lexo_icon_pos;
}
