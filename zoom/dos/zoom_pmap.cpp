// The map-surface provider: which cache entries are the game's map targets, the rules the DOS
// engine runs around the game's map-drawing functions, and the one line written for drawing on a
// map surface that nothing explains.
#include "zoom/dos/zoom_pmap.h"

#include <cstdio>

#include "game/game_globals.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/layer/zoom_game.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

// The entries' provider data points at one of these; a pointer elsewhere is another provider's.
const uint8_t pmap_codes[4] = {0, 1, 2, 3};
// Indexed by MapSurfaceCode. pmap_log_unexplained prints entry 0 for a code above 3, so the table
// is never read past its end.
const char* const pmap_code_names[4] = {"-", "P", "S", "Wn"};
constexpr char pmap_name[] = "pmap";
// Lines per log routine: zoom_set_unexplained_log starts the count again. Past the limit lines are
// dropped, while the callers' counters go on counting.
constexpr uint32_t pmap_log_limit = 2000;


uint16_t pmap_dc_bitmap_core(uint16_t dc) {
  CoreDcInfo info{};
  return dc != 0 && core_dc_info(dc, &info) != 0 ? info.bitmap : 0;
}

// The port record's bitmap (offset 26) when it is also the bitmap selected in its device context
// (offset 24); else 0.
uint16_t pmap_port_bitmap(FarPtr port) {
  // Both words must agree: a bitmap named in the record but not selected in the device context is
  // not what the port draws on.
  const uint16_t bitmap = pmap_read_word(port + 26);
  if (bitmap == 0) return 0;
  const uint16_t dc = pmap_read_word(port + 24);
  return pmap_game().dc_bitmap(dc) == bitmap ? bitmap : 0;
}

// The map's offscreen bitmap as the rules' target; 0 when its handle is 0 or unreadable.
int32_t pmap_offscreen_target(uint8_t* kind, uint16_t* id) {
  // Only the record's word is read here. That the bitmap is also selected in the port's device
  // context is checked by pmap_surface_code_of, when the provider is asked to claim the surface.
  const uint16_t bitmap = pmap_read_word(gg::g_mapOffscreenPort.base() + 26);
  if (bitmap == 0) return 0;
  *kind = kDosBitmapKindBitmap;
  *id = bitmap;
  return 1;
}

uint32_t pmap_current_port() { return pmap_read_dword(gg::g_currentGrPort.base()); }

// A current port of 0 counts as the map too, so a failed read of the port, which gives 0, does not
// rule the map out.
int32_t pmap_port_is_map(uint32_t port) { return port == 0 || port == gg::g_mapOffscreenPort.base() ? 1 : 0; }

int32_t pmap_hand_rules(const DosEngineOps* ops) {
  // The 6 is the length of the array in pmap_rules and must change with it.
  return ops != nullptr && ops->bitmaps_set_rules != nullptr ? ops->bitmaps_set_rules(ops->engine, pmap_name, pmap_rules(), 6)
                                                             : -1;
}

int32_t pmap_register(const DosEngineOps* ops) {
  // The record is built from the mirror flag as it stands now, so the flag has to be set before
  // this call.
  const DosBitmapProviderDesc record = pmap_provider_record(pmap_room().mirror);
  return ops != nullptr && ops->bitmaps_add_provider != nullptr
             ? ops->bitmaps_add_provider(ops->engine, pmap_name, &record, nullptr)
             : -1;
}

uint16_t pmap_dc_palette_core(uint16_t dc) {
  CoreDcInfo info{};
  return dc != 0 && core_dc_info(dc, &info) != 0 ? info.palette : 0;
}

uint32_t pmap_read_block_core(FarPtr address, uint8_t* out, uint32_t n) { return core_read_block(address, out, n); }

// A colour match draws nothing; the index comes back in op.result. A refused match also gives 0,
// which callers cannot tell from a palette whose black is index 0.
uint8_t pmap_black_index_core(uint16_t palette) {
  uint8_t pixel = 0;
  CoreGdiSurface surface{&pixel, 1, 1, 1, 0, nullptr, 0, 0};
  CoreGdiOp op{};
  op.op = kCoreGdiMatch;
  op.palette = palette;
  op.match_color = 0;
  if (core_gdi_draw(&surface, &op) < 0) return 0;
  return static_cast<uint8_t>(op.result);
}

int32_t pmap_brush_fill_core(uint8_t* pixels, uint16_t brush, uint16_t palette, uint32_t text_colour,
                             uint32_t bk_colour) {
  // Eight by eight pixels hold one whole period of a pattern brush, so pmap_solid_brush sees each
  // pixel the brush can produce.
  CoreGdiSurface surface{pixels, 8, 8, 8, 0, nullptr, 0, 0};
  CoreGdiOp op{};
  op.op = kCoreGdiFill;
  op.rect = Rect16{0, 0, 8, 8};
  op.brush = brush;
  op.palette = palette;
  op.pattern_fg = text_colour;
  op.pattern_bg = bk_colour;
  return core_gdi_draw(&surface, &op);
}

}  // namespace

PmapGame pmap_game_defaults() {
  // Seven initialisers for eight members, in the order of the struct: gdi_draw keeps its default,
  // core_gdi_draw.
  return PmapGame{pmap_dc_bitmap_core,  core_virtual_time,     core_global_info,     pmap_dc_palette_core,
                  pmap_read_block_core, pmap_black_index_core, pmap_brush_fill_core};
}

// Looked up afresh on each call. A table fetched before mux_set_current belongs to the old
// instance and must not be used for the new one.
const DosEngineOps* pmap_ops() { return dos_routines.current_ops(); }

DosSurface* pmap_entry_surface(const DosBitmapEntry* entry) {
  const DosEngineOps* ops = pmap_ops();
  if (entry == nullptr || ops == nullptr || ops->bitmap_surface == nullptr) return nullptr;
  DosSurface* s = ops->bitmap_surface(ops->engine, entry);
  return s != nullptr && s->pixels != nullptr ? s : nullptr;
}

void pmap_dirty(DosSurface* s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Callers may pass rectangles that hang over the edges: a 32 wide tile at x = -5 is marked from
  // 0 to 27. One that lies wholly outside marks nothing.
  x0 = x0 > 0 ? x0 : 0, y0 = y0 > 0 ? y0 : 0;
  x1 = x1 < s->width ? x1 : s->width, y1 = y1 < s->height ? y1 : s->height;
  const DosEngineOps* ops = pmap_ops();
  if (x0 < x1 && y0 < y1 && ops != nullptr && ops->surface_dirty != nullptr)
    ops->surface_dirty(ops->engine, s, x0, y0, x1, y1);
}

uint16_t pmap_read_word(FarPtr address) {
  int32_t ok = 1;
  const uint16_t v = zoom_game_u16(address, &ok);
  // The failure is counted here, so callers need no check of their own: they take the 0 as "no
  // handle" or "no port".
  if (ok == 0) zoom_world_count_bad_read();
  return ok != 0 ? v : 0;
}

uint32_t pmap_read_dword(FarPtr address) {
  int32_t ok = 1;
  const uint16_t lo = zoom_game_u16(address, &ok);
  // The second word's offset wraps inside the segment: for 0x1234FFFE it is read at 0x12340000,
  // not at 0x12350000. Both reads share one ok, so a bad dword counts once.
  const uint16_t hi = zoom_game_u16((address & 0xFFFF0000u) | ((address + 2) & 0xFFFFu), &ok);
  if (ok == 0) zoom_world_count_bad_read();
  return ok != 0 ? static_cast<uint32_t>(hi) << 16 | lo : 0;
}

uint16_t pmap_arg_word(const CallEvent& event, uint32_t n) { return zoom_game().call_arg16(event, n); }

PmapCounters& pmap_counters() { return pmap_room().counts; }
int32_t pmap_mirror_flag() { return pmap_room().mirror; }

ZoomCheckCounters pmap_check_counters() {
  const PmapCounters& c = pmap_room().counts;
  // Filled by position, and the DOS half is not in the order of PmapCounters (dos_unexplained
  // comes first here, dos_bits before dos_nothing). A counter added or moved in either record must
  // be placed here by hand.
  return ZoomCheckCounters{c.squares, c.unit_draws, c.label_calls, c.fills, c.copies, c.tiles, c.tiles_outside,
                           c.replays, c.bits, c.unexplained, c.dos_deferred, c.scaled, c.unsized, c.resizes,
                           c.clipped, c.nothing, c.bevels, c.dos_unexplained, c.dos_squares, c.dos_unit_draws,
                           c.dos_label_calls, c.dos_fills, c.dos_copies, c.dos_tiles, c.dos_tile_ctx,
                           c.dos_tile_unknown, c.dos_tiles_outside, c.dos_bits, c.dos_nothing, c.dos_scaled};
}

MapSurfaceCode pmap_surface_code_of(uint8_t kind, uint16_t id) {
  // A failed read and an unselected bitmap both come back as 0, so an id of 0 would match them
  // below.
  if (id == 0) return 0;
  if (kind == kDosBitmapKindBitmap) {
    // The map's bitmap is tried first: if both ports held the same bitmap, it would count as the
    // map's.
    if (pmap_port_bitmap(gg::g_mapOffscreenPort.base()) == id) return 1;
    if (pmap_port_bitmap(gg::g_offscreenPort.base()) == id) return 2;
    return 0;
  }
  if (kind == kDosBitmapKindWindow && pmap_read_word(gg::g_mapWindowPort.base()) == id) return 3;
  return 0;
}

MapSurfaceCode pmap_entry_code(const DosBitmapEntry* entry) {
  const DosEngineOps* ops = pmap_ops();
  if (entry == nullptr || ops == nullptr || ops->bitmap_data == nullptr) return 0;
  // The entry's data is compared by address and never read through, since an entry of another
  // provider may point at anything.
  const auto* data = static_cast<const uint8_t*>(ops->bitmap_data(ops->engine, entry));
  for (const uint8_t& c : pmap_codes)
    if (data == &c) return c;
  return 0;
}

int32_t pmap_provider_make(uint8_t kind, uint16_t id, int32_t width, int32_t height, uint32_t, DosBitmapClaim* out,
                           void** out_data, void*) {
  const MapSurfaceCode code = pmap_surface_code_of(kind, id);
  if (code == 0) return 0;
  // The claim below needs at least one pixel each way: a size of 0 x 200 is counted here and
  // claimed as 1 x 200.
  if (width < 1 || height < 1) ++pmap_room().counts.unsized;
  // Map surfaces keep the game's own pixels: no scaling.
  *out = DosBitmapClaim{2, width < 1 ? 1 : width, height < 1 ? 1 : height, 0};
  *out_data = const_cast<uint8_t*>(&pmap_codes[code]);
  return 1;
}

int32_t pmap_test_map_tile(const CallEvent* event, uint8_t* kind, uint16_t* id, void*) {
  // The row is taken unsigned, so a row of -1 arrives as 65535 and fails the same test as one
  // above 49.
  const uint16_t y = pmap_arg_word(*event, 1);
  if (y > 49 || pmap_read_word(gg::g_mapWindowPort.base()) == 0) return 0;
  if (pmap_port_is_map(pmap_current_port()) == 0) return 0;
  // Compared as a ratio: 1/1 and 3/3 both pass, since the native redraw works at the unscaled size
  // only.
  if (pmap_read_word(gg::g_tileScaleNum.base()) != pmap_read_word(gg::g_tileScaleDen.base())) return 0;
  return pmap_offscreen_target(kind, id);
}

int32_t pmap_test_unit(const CallEvent*, uint8_t* kind, uint16_t* id, void*) {
  // With a dialog port set the unit is being drawn for a dialog and not for the map, so the rule
  // does not apply.
  if (pmap_port_is_map(pmap_current_port()) == 0 || pmap_read_dword(gg::g_currentDialogPort.base()) != 0) return 0;
  return pmap_offscreen_target(kind, id);
}

int32_t pmap_test_unit_at(const CallEvent* event, uint8_t* kind, uint16_t* id, void*) {
  // The casts matter: -16 arrives as 0xFFF0 and would pass the lower bounds if it were left
  // unsigned.
  const auto x = static_cast<int16_t>(pmap_arg_word(*event, 2)), y = static_cast<int16_t>(pmap_arg_word(*event, 3));
  if (x < 200 || y < 8 || pmap_read_dword(gg::g_currentDialogPort.base()) != 0) return 0;
  return pmap_offscreen_target(kind, id);
}

int32_t pmap_test_city_labels(const CallEvent*, uint8_t* kind, uint16_t* id, void*) {
  const uint32_t graf = pmap_read_dword(gg::g_graf.base());
  if (graf == 0) return 0;
  const uint16_t bitmap = pmap_read_word(gg::g_mapOffscreenPort.base() + 26);
  if (bitmap == 0) return 0;
  // The labels go through the port in g_graf, so the test is whether that port's device context
  // (offset 2) has the map's bitmap selected, whatever the current port is.
  const uint16_t dc = pmap_read_word((graf & 0xFFFF0000u) | ((graf + 2) & 0xFFFFu));
  if (pmap_game().dc_bitmap(dc) != bitmap) return 0;
  *kind = kDosBitmapKindBitmap;
  *id = bitmap;
  return 1;
}

const DosProbeRule* pmap_rules() {
  // Static, so the pointer handed to the engine stays good. The last two rules draw nothing: they
  // mark unit moves and combat, and pmap_dos_tile and pmap_in_move_or_combat ask for those marks
  // through bitmaps_overlay_data.
  static const DosProbeRule rules[6] = {
      {kHookDrawMapTile, 0, kDosRuleFollow, 3, pmap_test_map_tile, pmap_draw_map_tile, pmap_exit_map_tile, nullptr},
      {kHookDrawUnit, 0, kDosRuleFollow, 3, pmap_test_unit, pmap_draw_unit, nullptr, nullptr},
      {kHookDrawUnitAt, 0, kDosRuleFollow, 3, pmap_test_unit_at, pmap_draw_unit_at, nullptr, nullptr},
      {kHookDrawCityLabels, 0, kDosRuleFollow, 3, pmap_test_city_labels, pmap_draw_city_labels, nullptr, nullptr},
      {kHookAnimateUnitMove, 0, kDosRuleMark, 3, nullptr, nullptr, nullptr, nullptr},
      {kHookResolveCombat, 0, kDosRuleMark, 3, nullptr, nullptr, nullptr, nullptr},
  };
  return rules;
}

int32_t pmap_install(int32_t mirror) {
  const DosEngineOps* ops = pmap_ops();
  int32_t rules_failed = 0;
  // Mirror 0 is the fresh start: counters, marks, hooks and rules. A call with the mirror on keeps
  // all of these and only registers the provider again with the new flag.
  if (mirror == 0) {
    pmap_room().counts = PmapCounters{};
    pmap_clear_marks();
    zoom_dos_reset_hooks();
    pmap_room().last_hook = kProbeNoHook;
    pmap_room().last_phase = 0;
    rules_failed = pmap_hand_rules(ops) < 0 ? 1 : 0;
  }
  pmap_room().mirror = mirror != 0 ? 1 : 0;
  const int32_t added = pmap_register(ops);
  return added < 0 || rules_failed != 0 ? -1 : 0;
}

void pmap_follow_instance(int32_t index) {
  if (index == dos_routines.mux_current_index()) return;
  // The order matters: the overlay is released and the provider removed while the old instance is
  // still current, because pmap_ops answers for the current one.
  zoom_dos_overlay_release();
  if (const DosEngineOps* old = pmap_ops(); old != nullptr && old->bitmaps_remove_provider != nullptr)
    old->bitmaps_remove_provider(old->engine, pmap_name);
  dos_routines.mux_set_current(index);
  const DosEngineOps* ops = pmap_ops();
  pmap_hand_rules(ops);
  pmap_register(ops);
  // The previous instance's overlay record, blink and live view go before the rebuild, which then
  // paints the map on the new instance's surfaces.
  zoom_dos_reset();
  pmap_rebuild_dos();
}

void pmap_on_call(const CallEvent& event) {
  // Phase 1 is the entry of the call. The tile is painted before last_hook is updated, so a line
  // logged from here names the call before DrawTile in its "after" part.
  if (event.hook == kHookDrawTile && event.phase == 1) {
    if (pmap_room().mirror != 0) pmap_mirror_tile(event);
    pmap_dos_tile(event);
  }
  pmap_room().last_hook = event.hook;
  pmap_room().last_phase = event.phase;
}

void zoom_set_unexplained_log(ZoomReportFn routine, void* context) {
  pmap_room().log_routine = routine;
  pmap_room().log_context = context;
  pmap_room().log_lines = 0;
}

void pmap_log_unexplained(const char* name, MapSurfaceCode code, int32_t op, int32_t left, int32_t top, int32_t right,
                          int32_t bottom) {
  // Without a routine nothing is counted against the limit either.
  if (pmap_room().log_routine == nullptr || pmap_room().log_lines >= pmap_log_limit) return;
  ++pmap_room().log_lines;
  const char* hook = "-";
  if (pmap_room().last_hook < kProbeHookCount && kProbeHooks[pmap_room().last_hook].name != nullptr)
    hook = kProbeHooks[pmap_room().last_hook].name;
  char line[256];
  std::snprintf(line, sizeof line, "unexplained %s virtual_us %llu surface %s op %d rect %d %d %d %d after %s %s", name,
                static_cast<unsigned long long>(pmap_game().virtual_time()), pmap_code_names[code < 4 ? code : 0], op,
                left, top, right, bottom, hook, pmap_room().last_phase == 2 ? "exit" : "enter");
  pmap_room().log_routine(pmap_room().log_context, line);
}
