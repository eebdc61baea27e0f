// The map-surface provider "pmap": the game's three map targets (the map's offscreen bitmap, the
// general offscreen bitmap, the map window) as map surfaces of the current DOS engine instance's
// bitmap cache, the six rules that tie the game's map drawing to native redraws, the surfaces'
// counters and the log of drawing they cannot explain. Main thread only.
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"
#include "machine/vm_memory.h"
#include "present/core_snapshot.h"
#include "present/probe_tables.h"
#include "zoom/zoom_routines.h"

struct CallEvent;
struct WindowEvent;

// 0 none, 1 "P" the map's offscreen bitmap, 2 "S" the general offscreen bitmap, 3 "Wn" the map window.
using MapSurfaceCode = uint8_t;

// In the mirror checks' order; the first seventeen are their first part.
struct PmapCounters {
  uint32_t squares, unit_draws, label_calls, fills, copies, tiles, tiles_outside, replays, bits, unexplained,
      dos_deferred, scaled, unsized, resizes, clipped, nothing, bevels;
  uint32_t dos_squares, dos_unit_draws, dos_label_calls, dos_fills, dos_copies, dos_tiles, dos_tile_ctx,
      dos_tile_unknown, dos_tiles_outside, dos_nothing, dos_scaled, dos_bits, dos_unexplained;
};
static_assert(sizeof(PmapCounters) == 30 * sizeof(uint32_t), "thirty counters");

// What the provider asks of w16 beyond the game's memory; tests put their own in.
struct PmapGame {
  uint16_t (*dc_bitmap)(uint16_t dc);  // the bitmap selected in the device context, 0 when none
  uint64_t (*virtual_time)();
  int32_t (*global_info)(uint16_t handle, uint32_t* address, uint32_t* size);  // 1 with a global block
  uint16_t (*dc_palette)(uint16_t dc);                                       // 0 when none
  uint32_t (*read_block)(FarPtr address, uint8_t* out, uint32_t n);          // bytes read
  uint8_t (*black_index)(uint16_t palette);  // the index black matches under the palette
  // An 8 x 8 fill of (0, 0, 8, 8) with the brush into the buffer: above 0 when drawn.
  int32_t (*brush_fill)(uint8_t* pixels64, uint16_t brush, uint16_t palette, uint32_t text_colour, uint32_t bk_colour);
  // One of w16's primitives into the provider's own pixels (fills, frames, text, colour matches).
  int32_t (*gdi_draw)(const CoreGdiSurface* surface, CoreGdiOp* op) = core_gdi_draw;
};
PmapGame pmap_game_defaults();

// The probe hooks the rules watch.

// 0, or -1 when the engine refused the provider or (mirror 0) the rules.
int32_t pmap_install(int32_t mirror);
void pmap_follow_instance(int32_t index);
void pmap_on_call(const CallEvent& event);
void zoom_set_unexplained_log(ZoomReportFn routine, void* context);
PmapCounters& pmap_counters();
// The same counters in the mirror checks' record.
ZoomCheckCounters pmap_check_counters();
int32_t pmap_mirror_flag();

MapSurfaceCode pmap_surface_code_of(uint8_t kind, uint16_t id);
MapSurfaceCode pmap_entry_code(const DosBitmapEntry* entry);
int32_t pmap_provider_make(uint8_t kind, uint16_t id, int32_t width, int32_t height, uint32_t variant,
                           DosBitmapClaim* out, void** out_data, void* data);
// The provider record and the six rules as handed to the engine.
DosBitmapProviderDesc pmap_provider_record(int32_t mirror);
const DosProbeRule* pmap_rules();

int32_t pmap_test_map_tile(const CallEvent* event, uint8_t* kind, uint16_t* id, void* data);
int32_t pmap_test_unit(const CallEvent* event, uint8_t* kind, uint16_t* id, void* data);
int32_t pmap_test_unit_at(const CallEvent* event, uint8_t* kind, uint16_t* id, void* data);
int32_t pmap_test_city_labels(const CallEvent* event, uint8_t* kind, uint16_t* id, void* data);

// The unexplained line: name, surface, op (the drawing's kind, 0 for bits and tiles), rectangle.
void pmap_log_unexplained(const char* name, MapSurfaceCode code, int32_t op, int32_t left, int32_t top, int32_t right,
                          int32_t bottom);

// The game's memory: a short read gives 0 and counts "bad_read".
uint16_t pmap_read_word(FarPtr address);
uint32_t pmap_read_dword(FarPtr address);
uint16_t pmap_arg_word(const CallEvent& event, uint32_t n);
// The current instance's table, or none.
const DosEngineOps* pmap_ops();
// An entry's pixels (none without), and a rectangle marked dirty where it lies on the surface.
DosSurface* pmap_entry_surface(const DosBitmapEntry* entry);
void pmap_dirty(DosSurface* s, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The draw and exit routines of the rules (the native redraw).
void pmap_draw_map_tile(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant, void* data);
void pmap_exit_map_tile(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant,
                        const DosOverlaySummary* summary, void* data);
void pmap_draw_unit(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant, void* data);
void pmap_draw_unit_at(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant, void* data);
void pmap_draw_city_labels(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant, void* data);
// The whole DOS-art map of the current instance painted afresh.
void pmap_rebuild_dos();
// Clears the just-drawn tile marks and the pending bevel.
void pmap_clear_marks();
// The colour-10 bevel of a mirror square: the check after the native paint of square (x, y) at
// (px, py) notes where the square's pixels hang on that colour; the apply takes the game's own
// pixels there into the mirror once the game has drawn.
void pmap_check_bevel(int32_t x, int32_t y, int32_t px, int32_t py);
void pmap_apply_bevel();
int32_t pmap_bevel_pending();
void pmap_clear_bevel();
// Explaining plain drawing: 1 when the brush paints black; DrawTile on each variant; bitmap writes.
int32_t pmap_solid_brush(uint16_t brush, uint16_t palette, uint32_t text_colour, uint32_t bk_colour);
// The palette index a colour value matches under the palette (0 when the match is refused).
uint8_t pmap_colour_match(uint32_t colour, uint16_t palette);
void pmap_dos_tile(const CallEvent& event);
void pmap_mirror_tile(const CallEvent& event);
void pmap_on_window_event(const WindowEvent& event);
