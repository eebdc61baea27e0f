// The play screen module's entries, readers, overlay elements, zoom rectangle and statistics line.
#include "dos/play/dos_play_overlays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "w16/gdi/w16_draw_record.h"
#include "w16/user/w16_observer_queries.h"

// Follows the game's own calls and draws to keep overlay pictures of the small map, the status
// panels and the nuclear explosion up to date. dos_aplay_call sees a routine's entry (phase 1) and
// return (phase 2): entries open a staging panel or a nesting count, returns close it and take
// over the result. Between the two, dos_aplay_message captures the text drawn for the open panel.
// dos_aplay_invalidate looks up where the windows stand and sets or removes the overlay elements.
// The shared state sits in the engine's aplay module, and dos_aplay_reset comes first because it
// fills in the readers the rest calls.
const char* const kDosAplayCounterKeys[kDosAplayCounters] = {
    "sm_draws",     "sm_plots",      "sm_hidden",   "status_draws", "texts",        "texts_dropped",
    "tiles_palace", "tiles_icon",    "blinks",      "pal_back",     "pal_same",     "pal_none",
    "pal_ega",      "bad_read",      "elem_sets",   "elem_removes", "zoom_sets",    "blink_starts",
    "blink_phases", "blink_core",    "nukes",       "nuke_frames",  "nuke_palettes", "nuke_returns",
    "nuke_pic_missing", "nuke_unread",
};

// The hooks pick a row by its kAplayWatch index and compare its return address with the call's, so
// the row order must match those names. The same routine called from another place does not match.
const DosAplayWatch kDosAplayWatchTable[kDosAplayWatches] = {
    {"DrawUnit in BlinkActiveUnitUntilInput", 0x11C011DFu},
    {"PlotSmMapSquare in BlinkActiveUnitUntilInput", 0x11C01014u},
    {"PlotSmMapSquare in BlinkActiveUnitUntilInput", 0x11C01145u},
    {"PlotSmMapSquare of a city", 0x11C01276u},
    {"DrawTile in AnimateNuclearExplosion", 0x11B80E78u},
    {"CopyPortToWindow in AnimateNuclearExplosion", 0x11B80E96u},
};

namespace {

// Offset 26 of the status back port and of the off-screen port: their bitmap handles.
constexpr FarPtr kAplayStatusBackBitmap = vm_far(gg::g_statusBackPort.segment, gg::g_statusBackPort.offset + 26);
constexpr FarPtr kAplayOffscreenBitmap = vm_far(gg::g_offscreenPort.segment, gg::g_offscreenPort.offset + 26);

uint32_t aplay_core_read(uint32_t address, uint8_t* buffer, uint32_t n) { return core_read_block(address, buffer, n); }

// Handle 0 is answered as no block without asking the core, and the outputs stay as they were.
int32_t aplay_core_block(uint16_t handle, uint32_t* address, uint32_t* size) {
  if (handle == 0) return 0;
  return core_global_info(handle, address, size) ? 1 : 0;
}

// Busy means a menu state of 1 or a tracking rectangle on show; the rectangle itself is fetched
// only because the query needs somewhere to put it.
int32_t aplay_core_busy() {
  W16MenuState menu{};
  if (core_menu_state(&menu) == 1) return 1;
  Rect16 outline{};
  int32_t thickness = 0;
  return core_tracking_rect(&outline, &thickness) ? 1 : 0;
}

// The three default sources give null, or 0 for a word, while dos_data_status is not 0. Callers
// must therefore expect an empty answer, and a word of 0 may be a real value or no data.
const uint8_t* aplay_data_text(int32_t table, uint32_t row, uint32_t* length) {
  if (dos_data_status() != 0) return nullptr;
  return dos_data_table_copy(table, row, length);
}
const DosPicture* aplay_data_picture(int32_t index) {
  if (dos_data_status() != 0) return nullptr;
  return dos_data_picture(index);
}
uint16_t aplay_data_word(int32_t table, uint32_t row) {
  if (dos_data_status() != 0) return 0;
  return dos_data_table_word(table, row);
}

constexpr DosAplayReaders kAplayDefaultReaders = {aplay_core_read, dos_aplay_default_placement, aplay_core_block,
                                                  aplay_core_busy};

DosAplayModule& aplay_of(DosEngine* e) { return e->aplay; }

// The counter must be one of the kDosAplayCounters indices; its position also selects its key in
// the statistics line.
void aplay_count(DosEngine* e, int32_t counter) { e->aplay.counters[counter] += 1; }

// The rule resolvers read through the module of the engine the rule was registered for.
uint16_t aplay_rule_word(DosEngine* e, FarPtr address, int32_t* ok) {
  uint8_t b[2] = {};
  *ok = e->aplay.readers.read(address, b, 2) == 2 ? 1 : 0;
  // The low byte comes first: 0x34, 0x12 make 0x1234. A short read still returns a number, so ok
  // has to be tested before the value is used.
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// A failed read and a handle of 0 both count as unresolved, and the outputs are then left
// untouched.
int32_t aplay_resolve_word(DosEngine* e, FarPtr address, uint8_t kind, uint8_t* out_kind, uint16_t* handle) {
  int32_t ok = 0;
  const uint16_t h = aplay_rule_word(e, address, &ok);
  if (!ok || h == 0) return 0;
  *out_kind = kind;
  *handle = h;
  return 1;
}

// The first word of the port record the call's first argument points to.
int32_t aplay_resolve_arg_port(const CallEvent* c, uint8_t* kind, uint16_t* handle, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  uint8_t b[4] = {};
  if (e->aplay.readers.read(c->args, b, 4) != 4) return 0;
  // A far pointer lies in memory as offset, then segment, while vm_far takes the segment first;
  // hence bytes 2 and 3 before 0 and 1.
  const FarPtr port = vm_far(static_cast<uint32_t>(b[2] | b[3] << 8), static_cast<uint32_t>(b[0] | b[1] << 8));
  return aplay_resolve_word(e, port, 2, kind, handle);
}
int32_t aplay_resolve_world_map(const CallEvent*, uint8_t* kind, uint16_t* handle, void* data) {
  return aplay_resolve_word(static_cast<DosEngine*>(data), gg::g_worldMapWindowPort.base(), 2, kind, handle);
}
int32_t aplay_resolve_status(const CallEvent*, uint8_t* kind, uint16_t* handle, void* data) {
  return aplay_resolve_word(static_cast<DosEngine*>(data), gg::g_statusWindowPort.base(), 2, kind, handle);
}
// Resolves only between the entry and return of the status panels' routine, when nest_nation is
// above 0; a palace drawn at other times is not tied to the status window.
int32_t aplay_resolve_palace(const CallEvent* c, uint8_t* kind, uint16_t* handle, void* data) {
  if (static_cast<DosEngine*>(data)->aplay.nest_nation <= 0) return 0;
  return aplay_resolve_status(c, kind, handle, data);
}
// Passes kind 1 with a bitmap handle, where the window resolvers pass kind 2 with a port's first
// word.
int32_t aplay_resolve_offscreen(const CallEvent*, uint8_t* kind, uint16_t* handle, void* data) {
  return aplay_resolve_word(static_cast<DosEngine*>(data), kAplayOffscreenBitmap, 1, kind, handle);
}
int32_t aplay_resolve_map(const CallEvent*, uint8_t* kind, uint16_t* handle, void* data) {
  return aplay_resolve_word(static_cast<DosEngine*>(data), gg::g_mapWindowPort.base(), 2, kind, handle);
}

void aplay_register_rules(DosEngine* e) {
  struct RuleRow {
    uint16_t probe;
    DosRuleResolveFn resolve;
  };
  // A rule resolves to one handle, so the nuclear explosion has two rows, one for the off-screen
  // bitmap and one for the map window. A new row needs kDosAplayRules raised with it.
  static constexpr RuleRow kRows[kDosAplayRules] = {
      {kHookDrawSmTiles, aplay_resolve_arg_port},
      {kHookRedrawSmMap, aplay_resolve_arg_port},
      {kHookPlotSmMapSquare, aplay_resolve_world_map},
      {kHookRedrawStatusWindow, aplay_resolve_arg_port},
      {kHookDrawStatusQorPanels, aplay_resolve_status},
      {kHookDrawMiniPalace, aplay_resolve_palace},
      {kHookDrawUnitInfoPanel, aplay_resolve_status},
      {kHookAnimateNuclearExplosion, aplay_resolve_offscreen},
      {kHookAnimateNuclearExplosion, aplay_resolve_map},
  };
  DosProbeRule rules[kDosAplayRules] = {};
  for (int32_t i = 0; i < kDosAplayRules; ++i) {
    rules[i].code = kRows[i].probe;
    rules[i].call_site = 0;
    rules[i].flags = kDosRuleFollow;
    rules[i].variants = 2;
    rules[i].resolve = kRows[i].resolve;
    rules[i].data = e;
  }
  dos_bitmaps_set_rules(e, "aplay", rules, kDosAplayRules);
}

// Clearing an element that is not active is allowed and is not counted. The 2 is the layer
// dos_aplay_element_set puts its items on, and the two must stay equal.
void aplay_element_clear(DosEngine* e, int32_t n) {
  DosAplayElement& el = e->aplay.elements[n];
  if (el.active) {
    dos_overlay_remove(e, el.item.key, 2);
    aplay_count(e, kAplayElemRemoves);
  }
  el = DosAplayElement{};
}

// Placements must pass: shown, not minimised, a non-empty client area and something visible.
bool aplay_placement_usable(const DosWindowPlacement& p) {
  // The last test also turns away a visible_count of -1, which the default placement gives for a
  // window cut into more rectangles than fit.
  return p.shown && !p.minimised && p.width > 0 && p.height > 0 && p.visible_count > 0;
}

// Frees only surfaces marked as allocated and then zeroes records and marks, so a second call does
// nothing.
void aplay_free_surfaces(DosAplayModule& m) {
  if (m.blast_allocated) dos_surface_free(&m.blast_surface);
  if (m.map_allocated) dos_surface_free(&m.map_surface);
  if (m.status_allocated) dos_surface_free(&m.status_surface);
  m.blast_surface = DosSurface{};
  m.map_surface = DosSurface{};
  m.status_surface = DosSurface{};
  m.blast_allocated = m.map_allocated = m.status_allocated = 0;
}

// Stops at 0, so a return whose entry came before a reset cannot push the count below zero and
// spoil the next pairing.
void aplay_nest_down(int32_t* n) {
  if (*n > 0) *n -= 1;
}

// A failed read stores 0, which dos_aplay_message takes as "bitmap unknown" and then does not
// filter by bitmap.
void aplay_refresh_back_bitmap(DosEngine* e) {
  int32_t ok = 0;
  const uint16_t h = aplay_rule_word(e, kAplayStatusBackBitmap, &ok);
  e->aplay.status_back_bitmap = ok ? h : 0;
}

void aplay_append(char* out, int32_t* used, const char* text) {
  for (const char* p = text; *p; ++p) {
    // Keeps one byte back for the closing zero: in an 8-byte buffer the seventh character is the
    // last one written and the zero goes to index 7. Longer text is cut without notice.
    if (*used + 2 > kDosAplayStatsBytes) return;
    out[(*used)++] = *p;
  }
}

}  // namespace

// ---- shared helpers of the module's files

uint16_t dos_aplay_arg(DosEngine* e, const CallEvent* c, int32_t n, int32_t* ok) {
  uint8_t b[2] = {};
  // Arguments are words, so number 2 lies 4 bytes in. The offset wraps within its segment: 0xFFFE
  // with n = 1 gives 0.
  const FarPtr a = vm_far(vm_sel(c->args), (vm_off(c->args) + 2u * static_cast<uint32_t>(n)) & 0xFFFFu);
  const int32_t good = e->aplay.readers.read(a, b, 2) == 2 ? 1 : 0;
  if (ok) *ok = good;
  return good ? static_cast<uint16_t>(b[0] | b[1] << 8) : 0;
}

int32_t dos_aplay_read(DosEngine* e, FarPtr address, void* buffer, uint32_t n) {
  // A partial read counts as a failure, though the buffer may already have been changed.
  return e->aplay.readers.read(address, static_cast<uint8_t*>(buffer), n) == n ? 1 : 0;
}

int32_t dos_aplay_read_word(DosEngine* e, FarPtr address, uint16_t* out) {
  uint8_t b[2] = {};
  if (!dos_aplay_read(e, address, b, 2)) return 0;
  *out = static_cast<uint16_t>(b[0] | b[1] << 8);
  return 1;
}

void dos_aplay_count(DosEngine* e, int32_t counter) { aplay_count(e, counter); }

// Builds the wanted overlay item in full, compares it with the one last added and touches the
// overlay only on a difference, so it can be called on every refresh. The key is the window's
// handle.
void dos_aplay_element_set(DosEngine* e, int32_t n, DosSurface* surface, const DosWindowPlacement& p, uint16_t key,
                           uint8_t scale, uint8_t opaque_zero, int32_t dx, int32_t dy) {
  DosOverlayItem item;
  std::memset(&item, 0, sizeof item);  // compared byte for byte below
  item.key = key;
  item.layer = 2;
  item.surface = surface;
  item.x = p.left + dx;
  item.y = p.top + dy;
  item.scale = scale;
  item.opaque_zero = opaque_zero;
  item.visible = 1;
  // A visible_count of -1 goes through as it is; the max below then copies no rectangles instead
  // of turning it into a huge size.
  item.show_count = std::min(p.visible_count, kDosShowRects);
  std::memcpy(item.show_rects, p.visible, sizeof(Rect) * static_cast<size_t>(std::max(item.show_count, 0)));
  item.cutout_count = std::min(p.cut_count, kDosCutoutRects);
  std::memcpy(item.cutout_rects, p.cut, sizeof(Rect) * static_cast<size_t>(std::max(item.cutout_count, 0)));
  DosAplayElement& el = e->aplay.elements[n];
  // Another key means another window. The old item has to go under its old key first, since adding
  // under the new key would not name it.
  if (el.active && el.item.key != key) {
    dos_overlay_remove(e, el.item.key, 2);
    aplay_count(e, kAplayElemRemoves);
    el = DosAplayElement{};
  } else if (el.active && std::memcmp(&el.item, &item, sizeof item) == 0 && el.width == surface->width &&
             el.height == surface->height) {
    // The item holds just a pointer to the surface, so a surface resized in place would look
    // unchanged; the separate width and height catch that.
    return;
  }
  // After a refused add the element is marked inactive, so the next call tries again instead of
  // finding an equal item and returning early.
  if (dos_overlay_add(e, &item) < 0) {
    el = DosAplayElement{};
    return;
  }
  el.active = 1;
  el.item = item;
  el.width = surface->width;
  el.height = surface->height;
  aplay_count(e, kAplayElemSets);
}

void dos_aplay_element_clear(DosEngine* e, int32_t n) { aplay_element_clear(e, n); }

void dos_aplay_copy_zoom(DosSmallMap* map, const DosAplayZoom& z) {
  // The small map keeps 16-bit sides, and clamping avoids a wrap: 40000 becomes 32767, where a
  // plain cast would make it negative.
  auto side = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  map->zoom_on = z.on ? 1 : 0;
  map->zoom_left = side(z.left);
  map->zoom_top = side(z.top);
  map->zoom_right = side(z.right);
  map->zoom_bottom = side(z.bottom);
}

int32_t dos_aplay_place(DosEngine* e, FarPtr port, DosWindowPlacement* out, uint16_t* handle) {
  uint16_t h = 0;
  *out = DosWindowPlacement{};
  if (!dos_aplay_read_word(e, port, &h) || h == 0) return 0;
  // Written before the placement is asked for, so the handle can be set although the function
  // returns 0.
  if (handle) *handle = h;
  return e->aplay.readers.placement(e, h, out) ? 1 : 0;
}

// ---- readers

void dos_aplay_set_readers(DosEngine* e, const DosAplayReaders* r) {
  DosAplayReaders& m = e->aplay.readers;
  // Starting from the defaults means a null record restores all of them, and a null member gets
  // its default, not the reader set before.
  m = kAplayDefaultReaders;
  if (!r) return;
  if (r->read) m.read = r->read;
  if (r->placement) m.placement = r->placement;
  if (r->block_info) m.block_info = r->block_info;
  if (r->busy) m.busy = r->busy;
}

void dos_aplay_set_data_sources(DosEngine* e, const uint8_t* (*text)(int32_t, uint32_t, uint32_t*),
                                const DosPicture* (*picture)(int32_t), uint16_t (*word)(int32_t, uint32_t)) {
  DosAplaySources& s = e->aplay.sources;
  s.text = text ? text : aplay_data_text;
  s.picture = picture ? picture : aplay_data_picture;
  s.word = word ? word : aplay_data_word;
}

int32_t dos_aplay_default_placement(DosEngine* e, uint16_t window, DosWindowPlacement* out) {
  *out = DosWindowPlacement{};
  if (window == 0) return 0;
  W16WindowInfo info{};
  if (!core_window_info(window, &info)) return 0;
  out->shown = info.shown ? 1 : 0;
  // Bit 29 of a window style is WS_MINIMIZE.
  out->minimised = (info.style >> 29) & 1u;
  out->left = info.client_rect.left;
  out->top = info.client_rect.top;
  out->width = info.client_rect.right - info.client_rect.left;
  out->height = info.client_rect.bottom - info.client_rect.top;
  uint16_t held[kDosCutoutRects] = {};
  const int32_t n = std::clamp(dos_preskin_held_windows(e, held, kDosCutoutRects), 0, kDosCutoutRects);
  static W16Region region;  // 256 rectangles: kept off the stack
  // The static region still holds the previous call's rectangles, so it is emptied before the
  // query.
  region = W16Region{};
  int32_t cx = 0, cy = 0;
  if (core_client_rects(window, held, n, &cx, &cy, &region) == 0) {
    // Too many rectangles are reported as -1, not as a shortened list that would leave parts of
    // the window uncovered. If the query fails the count stays 0; aplay_placement_usable refuses
    // both.
    out->visible_count = region.count > kDosShowRects ? -1 : region.count;
    for (int32_t i = 0; i < std::min(region.count, kDosShowRects); ++i) {
      const W16Rect& r = region.rects[i];
      out->visible[i] = Rect{r.left, r.top, r.right, r.bottom};
    }
  }
  out->cut_count = std::clamp(dos_preskin_dropdowns(e, out->cut, kDosCutoutRects), 0, kDosCutoutRects);
  Rect16 t{};
  int32_t k = 0;
  // Cuts the outline out as four strips k thick. For 10, 20, 110, 70 and k = 2 the top strip is
  // 10, 20, 110, 22 and the right one 108, 20, 110, 70. With fewer than four slots left the
  // outline is left out whole.
  if (core_tracking_rect(&t, &k) && out->cut_count + 4 <= kDosCutoutRects) {
    Rect* c = out->cut + out->cut_count;
    c[0] = Rect{t.left, t.top, t.right, t.top + k};
    c[1] = Rect{t.left, t.bottom - k, t.right, t.bottom};
    c[2] = Rect{t.left, t.top, t.left + k, t.bottom};
    c[3] = Rect{t.right - k, t.top, t.right, t.bottom};
    out->cut_count += 4;
  }
  return 1;
}

// ---- entries

void dos_aplay_reset(DosEngine* e) {
  DosAplayModule& m = aplay_of(e);
  if (!m.readers.read) dos_aplay_set_readers(e, nullptr);
  // Passes the present sources back in, so those already set survive and the null ones become
  // defaults.
  if (!m.sources.text || !m.sources.picture || !m.sources.word)
    dos_aplay_set_data_sources(e, m.sources.text, m.sources.picture, m.sources.word);
  // Elements go before the surfaces, because an overlay item still points at its surface.
  for (int32_t n = 0; n < kDosAplayElements; ++n) aplay_element_clear(e, n);
  aplay_free_surfaces(m);
  m.blast = DosAplayBlast{};
  m.blast.frame_index = -1;
  dos_aplay_blast_forget(e);
  // Zeroed after the elements were cleared, so their removals do not appear in the new counts.
  std::memset(m.counters, 0, sizeof m.counters);
  m.small_map = DosSmallMap{};
  m.nation = m.nation_staging = DosNationPanel{};
  m.unit = m.unit_staging = DosUnitPanel{};
  m.nest_nation = m.nest_unit = m.nest_palace = m.nest_redraw = 0;
  m.plot = DosAplayPlot{};
  m.zoom = DosAplayZoom{};
  m.palace_x_base = 0;
  m.status_back_bitmap = 0;
  dos_unit_blink_reset(e);
  aplay_register_rules(e);
}

void dos_aplay_call(DosEngine* e, const CallEvent* c) {
  // Entry work notes arguments and opens nesting; anything that needs the routine's finished
  // result waits for phase 2. Other phases are ignored.
  DosAplayModule& m = aplay_of(e);
  const uint32_t ra = c->return_address;
  if (c->phase == 1) {
    switch (c->hook) {
      case kHookDrawStatusQorPanels:
        m.nation_staging = DosNationPanel{};
        m.nest_nation += 1;
        aplay_refresh_back_bitmap(e);
        break;
      case kHookDrawMiniPalace:
        m.nest_palace += 1;
        m.palace_x_base = static_cast<int16_t>(dos_aplay_arg(e, c, 2, nullptr));
        break;
      case kHookCopyPortToWindow:
        // Copies to a window happen for many reasons; the return address singles out the one made
        // by the explosion's animation.
        if (ra == kDosAplayWatchTable[kAplayWatchNukeCopy].return_address) dos_aplay_nuke_frame(e, c);
        break;
      case kHookDrawUnit:
        // The blink loop's own unit draw ends the blink early. The blink routine's return does the
        // same pair of calls if the blink is still active, so it is ended once whichever comes
        // first.
        if (ra == kDosAplayWatchTable[kAplayWatchBlinkDraw].return_address && e->blink.active) {
          dos_aplay_blink_apply(e, 2);
          dos_unit_blink_stop(e);
        }
        break;
      case kHookDrawTile:
        if (ra == kDosAplayWatchTable[kAplayWatchNukeTile].return_address) dos_aplay_nuke_count(e);
        dos_aplay_note_tile(e, c);
        break;
      case kHookAnimateNuclearExplosion:
        dos_aplay_nuke_start(e);
        break;
      case kHookBlinkActiveUnitUntilInput:
        dos_aplay_blink_start(e, c);
        break;
      case kHookDrawUnitInfoPanel: {
        // The panel is built in staging, so the finished one in m.unit stays whole while the
        // routine is still drawing. nest_unit rises after that, and from then on text is captured
        // for this panel.
        m.unit_staging = DosUnitPanel{};
        m.unit_staging.nation = static_cast<int16_t>(dos_aplay_arg(e, c, 0, nullptr));
        m.unit_staging.unit = static_cast<int16_t>(dos_aplay_arg(e, c, 1, nullptr));
        m.unit_staging.blink_byte = 0;
        m.nest_unit += 1;
        aplay_refresh_back_bitmap(e);
        break;
      }
      case kHookRestoreMapAfterDialog:
        dos_aplay_return_to_map(e, c->virtual_us);
        break;
      case kHookPlotSmMapSquare:
        // Only noted here: the square is handled when the routine returns, and by then the event
        // at hand is a different one.
        m.plot.pending = 1;
        m.plot.x = static_cast<int16_t>(dos_aplay_arg(e, c, 0, nullptr));
        m.plot.y = static_cast<int16_t>(dos_aplay_arg(e, c, 1, nullptr));
        m.plot.colour = static_cast<uint8_t>(dos_aplay_arg(e, c, 2, nullptr) & 0xFF);
        m.plot.return_address = ra;
        break;
      case kHookRedrawStatusWindow:
        m.nest_redraw += 1;
        break;
      default:
        break;
    }
    return;
  }
  if (c->phase != 2) return;
  switch (c->hook) {
    case kHookDrawStatusQorPanels:
      aplay_nest_down(&m.nest_nation);
      dos_aplay_finish_nation_panel(e);
      dos_aplay_redraw_status(e);
      break;
    case kHookDrawMiniPalace:
      aplay_nest_down(&m.nest_palace);
      break;
    case kHookAnimateNuclearExplosion:
      dos_aplay_nuke_end(e, c->virtual_us);
      break;
    case kHookBlinkActiveUnitUntilInput:
      if (e->blink.active) {
        dos_aplay_blink_apply(e, 2);
        dos_unit_blink_stop(e);
      }
      break;
    case kHookDrawUnitInfoPanel:
      aplay_nest_down(&m.nest_unit);
      dos_aplay_read_unit_panel(e);
      dos_aplay_redraw_status(e);
      break;
    case kHookPlotSmMapSquare:
      dos_aplay_plot_square(e);
      break;
    case kHookDrawSmTiles:
      dos_aplay_read_small_map(e);
      break;
    case kHookRedrawStatusWindow:
      aplay_nest_down(&m.nest_redraw);
      dos_aplay_redraw_status(e);
      break;
    default:
      break;
  }
}

void dos_aplay_message(DosEngine* e, const WindowEvent* w) {
  if (w->kind != kCoreEventDraw || !w->draw) return;
  const DrawRecord* d = w->draw;
  if (d->kind != kDrawTextOut && d->kind != kDrawText) return;
  // Text drawn straight to the screen is ignored; the panels' text is taken from the draws into a
  // bitmap.
  if (d->on_screen) return;
  DosAplayModule& m = aplay_of(e);
  // With a known back bitmap, text for any other bitmap is dropped; a handle of 0 lets all
  // through.
  if (m.status_back_bitmap != 0 && d->bitmap != m.status_back_bitmap) return;
  // The unit panel is asked first, so when both counts are open the text goes to the unit and not
  // to the nation panel.
  if (m.nest_unit > 0) {
    dos_aplay_capture_text(e, 1, w);
  } else if (m.nest_nation > 0) {
    dos_aplay_capture_text(e, 0, w);
  } else if (m.nest_redraw == 0) {
    // Reached only outside both panels and outside a status window redraw, where the text colour
    // alone is passed on to follow the core's blink.
    dos_aplay_mirror_core_blink(e, d->text_colour);
  }
}

void dos_aplay_invalidate(DosEngine* e) {
  DosAplayModule& m = aplay_of(e);
  DosWindowPlacement p{};
  uint16_t h = 0;
  if (dos_aplay_place(e, gg::g_worldMapWindowPort.base(), &p, &h) && m.small_map.valid && aplay_placement_usable(p)) {
    // Sizing comes before the set, which records the surface's width and height to notice later
    // changes.
    dos_aplay_size_small_map(e, p.width, p.height);
    dos_aplay_element_set(e, 0, &m.map_surface, p, h, 1, 1, 0, 0);
  } else {
    // With no map read yet or no usable window the element is removed, so no picture is left
    // standing at an old place.
    aplay_element_clear(e, 0);
  }
  h = 0;
  if (dos_aplay_place(e, gg::g_statusWindowPort.base(), &p, &h) && (m.nation.valid || m.unit.valid) &&
      aplay_placement_usable(p)) {
    dos_aplay_size_status(e, p.width, p.height);
    dos_aplay_element_set(e, 1, &m.status_surface, p, h, 2, 1, 0, 0);
  } else {
    aplay_element_clear(e, 1);
  }
  dos_aplay_show_nuke(e);
}

// Bit 0 asks for the small map and bit 1 for the status panel: 3 needs both active, and 0 is
// always ready.
int32_t dos_aplay_module_panels_ready(DosEngine* e, uint32_t bits) {
  const DosAplayModule& m = aplay_of(e);
  if ((bits & 1u) && !m.elements[0].active) return 0;
  if ((bits & 2u) && !m.elements[1].active) return 0;
  return 1;
}

void dos_aplay_set_zoom(DosEngine* e, int32_t on, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  DosAplayModule& m = aplay_of(e);
  DosAplayZoom z{on, left, top, right, bottom};
  // An empty or reversed rectangle counts as off and is zeroed whole, so repeated calls with off
  // compare equal and return before counting or drawing.
  if (on == 0 || left >= right || top >= bottom) z = DosAplayZoom{};
  if (std::memcmp(&z, &m.zoom, sizeof z) == 0) return;
  aplay_count(e, kAplayZoomSets);
  m.zoom = z;
  DosSmallMap& s = m.small_map;
  dos_aplay_copy_zoom(&s, z);
  // Without a map or its surface the zoom is just stored in the record, and nothing is drawn.
  if (s.valid && m.map_allocated) dos_aplay_draw_small_map(&m.map_surface, &s);
}

const char* dos_aplay_stats(DosEngine* e) {
  DosAplayModule& m = aplay_of(e);
  // The text lives in the module, so the next call overwrites what an earlier one returned. It
  // reads as "aplay", then a key and its number for each counter in index order.
  char* out = m.stats;
  int32_t used = 0;
  aplay_append(out, &used, "aplay");
  for (int32_t i = 0; i < kDosAplayCounters; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%u", m.counters[i]);
    aplay_append(out, &used, " ");
    aplay_append(out, &used, kDosAplayCounterKeys[i]);
    aplay_append(out, &used, " ");
    aplay_append(out, &used, number);
  }
  out[used] = 0;
  return out;
}

void dos_aplay_free(DosEngine* e) { aplay_free_surfaces(e->aplay); }

// ---- queries

const uint32_t* dos_aplay_counters(DosEngine* e) { return e->aplay.counters; }
const DosSmallMap* dos_aplay_small_map_record(DosEngine* e) { return &e->aplay.small_map; }
const DosSurface* dos_aplay_small_map_surface(DosEngine* e) {
  // The surface record exists at all times; null tells the caller that it holds no pixels yet.
  return e->aplay.map_allocated ? &e->aplay.map_surface : nullptr;
}
const DosSurface* dos_aplay_status_surface(DosEngine* e) {
  return e->aplay.status_allocated ? &e->aplay.status_surface : nullptr;
}
const DosSurface* dos_aplay_blast_surface(DosEngine* e) {
  return e->aplay.blast_allocated ? &e->aplay.blast_surface : nullptr;
}
const DosNationPanel* dos_aplay_nation_panel(DosEngine* e) { return &e->aplay.nation; }
const DosUnitPanel* dos_aplay_unit_panel(DosEngine* e) { return &e->aplay.unit; }
const DosAplayElement* dos_aplay_element(DosEngine* e, int32_t n) {
  return n >= 0 && n < kDosAplayElements ? &e->aplay.elements[n] : nullptr;
}
