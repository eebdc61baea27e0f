// One instance's entries: the reset, the window-event, game-call, invalidation and frame entries
// with their fixed fan-out orders, the watches that end them, the pointer update, and the answers
// of the presentation record.
#include "dos/core/dos_instance.h"

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_mux.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/core/draw/dos_box.h"
#include "dos/dos_module_parts.h"
#include "dos/play/dos_title.h"
#include "dos/draw/dos_cycle.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "host/host_verify.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/diag/core_tick_stats.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "zoom/zoom_routines.h"

// Hands an event to one part of the screen modules, the instance's part listener told its name first.
#define DOS_HAND(e, part, ...) (dos_part_heard((e)->parts_heard, #part), part((e)__VA_OPT__(, ) __VA_ARGS__))

namespace {

// Used only when the probe table has no call-site record for this address; title_menu_load then
// compares the raw return address instead.
constexpr uint32_t kTitleLoadReturn = 0x11E00807;  // RunIntroAndTitleMenu's call of the load dialog
// These three are addresses in the game's memory, not handles: core_read16 fetches the current
// 16-bit window handle from them at each use, and its ok flag has to be tested before the value
// counts.
constexpr uint32_t kMapWindowPort = 0x12B00004;
constexpr uint32_t kWorldMapWindowPort = 0x12B0001C;
constexpr uint32_t kStatusWindowPort = 0x12B00034;
constexpr uint16_t kSetupScreen = 27;
constexpr int32_t kProblemTable = 3;
// The two walk limits end a loop over the core's window links even if the links never reach an
// end. An ancestor walk that runs out counts no windows at all; a sibling walk keeps what it has
// found so far.
constexpr int32_t kOrderAncestors = 32;
constexpr int32_t kOrderWindows = 128;
constexpr uint32_t kMinimised = 0x20000000u;

uint16_t view_window() { return zoom_routines.zoom_view()->window; }
uint32_t view_serial() { return zoom_routines.zoom_view()->serial; }

// Notes the zoom view's serial of this moment, so that dos_map_ready can tell a view left from the
// previous game (same serial) from one made since. The panel bits are cleared for the same reason:
// only drawing that ends after this call counts.
void await_map(DosWatchState* w) {
  w->await_map = 1;
  w->panels_drawn = 0;
  w->map_view_serial = view_serial();
}

int32_t is_class(const W16WindowInfo& info, const char* name) { return std::strcmp(info.class_name, name) == 0; }

const DosScreenEntry* entry_at(const DosEngine* e, int32_t n) { return &e->screens.entries[n]; }

// Searches the whole stack, not just its top, so a window still counts while other screens lie
// over it.
int32_t bound_by_kind(const DosEngine* e, uint16_t window, uint8_t kind) {
  for (int32_t i = 0; i < e->screens.count; ++i) {
    const DosScreenEntry* s = entry_at(e, i);
    if (s->definition && s->definition->kind == kind && s->window == window) return 1;
  }
  return 0;
}

int32_t replica_of(const DosEngine* e, const DosScreenEntry* s) {
  return s->definition && dos_replica_active(e, s->definition->id);
}

// The title menu's own call of the load dialog: by its call-site record when the table has it.
int32_t title_menu_load(const DosEngine* e, const CallEvent* ev) {
  // A site found in the table settles the matter alone: with record 12, an event of site 12
  // matches and any other site does not, whatever its return address.
  const int16_t site = e->probes.find_callsite(kHookLoadGameFromFileDialog, kTitleLoadReturn);
  if (site >= 0) return ev->site == site;
  return ev->return_address == kTitleLoadReturn;
}

// With an active replica on top again, a return-to-map fade still waiting has lost its purpose and
// is given up. It runs after end_of_event, when the stack and the watches have taken in the event.
void return_fade_check(DosEngine* e, uint64_t time) {
  if (dos_return_fade_pending(e) && dos_top_replica_active(e))
    dos_return_fade_abandon(e, &dos_back_screen(e)->palette, time);
}

// The order matters: dos_watch_windows stores the count of windows over the replica, and
// dos_window_watch reads that count to decide whether the frame is held. Swapped, the hold would
// be decided on the previous event's count.
void end_of_event(DosEngine* e, uint64_t time) {
  DOS_HAND(e, dos_city_watch, time);
  dos_watch_bitmaps(e);
  dos_watch_windows(e);
  dos_window_watch(e);
}

// The run of the screen modules' call parts that entries and exits share, in their order.
void screen_modules_call(DosEngine* e, const CallEvent* ev) {
  DOS_HAND(e, dos_preskin_call, ev);
  DOS_HAND(e, dos_saves_call, ev);
  DOS_HAND(e, dos_aplay_call, ev);
  DOS_HAND(e, dos_report_call, ev);
  DOS_HAND(e, dos_palace_call, ev);
  DOS_HAND(e, dos_leader_call, ev);
  DOS_HAND(e, dos_city_call, ev);
  DOS_HAND(e, dos_space_call, ev);
  DOS_HAND(e, dos_cityview_call, ev);
}

// Loads the cycles and the back screen's palette from the picture; a sixteen-colour instance is
// left alone, just as dos_engine_call never steps cycles for one.
void map_palette_cycles(DosEngine* e) {
  if (!dos_sixteen_colours(e))
    dos_cycles_from_picture(e, dos_colour_cycles(e), &dos_back_screen(e)->palette, dos_data_picture(101));
}

}  // namespace

// Filled by position, so the order here must follow the fields of DosEntries.
const DosEntries kDosEntries{
    dos_available,
    dos_engine_reset,
    dos_engine_message,
    dos_engine_call,
    [](DosEngine* e, const uint8_t*, int32_t width, int32_t height, const uint8_t*, const Rect* damage) {
      // The pixels and the palette are dropped: the engine composes its own picture and needs just
      // the size and the damaged area.
      dos_engine_invalidate(e, width, height, damage);
    },
    dos_engine_frame,
    dos_engine_follows_core_frames,
    dos_engine_surface_with_damage,
    dos_engine_surface,
    dos_engine_pointer_image,
    dos_engine_picture,
    dos_engine_screen_kind,
    dos_engine_birth_running,
    dos_engine_in_game,
};

// The instance plays no part, since the data files are common to all of them. The reason is
// written only on failure and may be null.
int32_t dos_available(DosEngine*, const char** reason) {
  if (dos_data_status() == 0) return 1;
  if (reason) *reason = dos_data_error_text();
  return 0;
}

void dos_engine_reset(DosEngine* e) {
  DosWatchState* w = &e->watch;
  // The stack serial is carried over the wipe. The next windows watch still scans in full, because
  // top_not_replica is now 0 and its shortcut needs it set.
  const uint32_t seen = w->stack_serial_seen;
  *w = DosWatchState{};
  w->stack_serial_seen = seen;
  if (e->style->count_hook) {
    dos_engine_install_count_hook(e);
  } else if (e->style->lazy_ega_sheets && !dos_style_sheets_ega_built(e)) {
    // Reached only by a style without the count hook, and only until the sheets exist, so later
    // resets keep them. The build needs the tables and colours that dos_data_bind fills, hence the
    // order of the two calls; a failed bind skips the build and is not counted here.
    DosBinding tables{};
    uint16_t main_colours[8]{}, second_colours[8]{};
    int32_t failing = -1;
    if (dos_data_bind(&tables, main_colours, second_colours) == 0 &&
        dos_style_sheets_build_ega(e, &tables, main_colours, second_colours, &failing) != 0)
      dos_data_count(kProblemTable);
  }
  dos_engine_reset_screens(e);
  // Asked of the look, not the style: instance 0 takes this path too once its PC-98 flag is set.
  // The picture stays null when the set is not present or its index comes back negative.
  const Pc98Picture* base = nullptr;
  if (e->look->base_pictures && dos_data_pc98_present()) {
    const int32_t n = dos_pc98_index("BASE.PIC");
    base = n >= 0 ? dos_pc98_picture_at(static_cast<uint32_t>(n)) : nullptr;
  }
  if (base) {
    int32_t failing = -1;
    // Pieces cut by an earlier reset are kept; cutting happens only when there is no set yet.
    // Without a base picture the pieces are cleared, so a look that has changed away from PC-98
    // does not go on using them.
    if (dos_base_picture_set(e) == nullptr && dos_base_pictures_cut(e, &failing) != 0) dos_data_count(kProblemTable);
  } else {
    dos_base_pictures_clear(e);
  }
  dos_set_extra_colours(e, base);
  dos_set_refresh_ticks(e, static_cast<uint32_t>(e->look->refresh_ticks));
  dos_set_tick_stretch(e, e->look->tick_stretch);
  dos_screens_reset(e);
  DOS_HAND(e, dos_bitmaps_reset);
  DOS_HAND(e, dos_setup_reset);
  DOS_HAND(e, dos_replay_reset);
  dos_elements_reset(e);
  DOS_HAND(e, dos_saves_reset);
  DOS_HAND(e, dos_preskin_reset);
  DOS_HAND(e, dos_aplay_reset);
  DOS_HAND(e, dos_report_reset);
  DOS_HAND(e, dos_palace_reset);
  DOS_HAND(e, dos_leader_reset);
  DOS_HAND(e, dos_city_reset);
  DOS_HAND(e, dos_space_reset);
  DOS_HAND(e, dos_cityview_reset);
  DOS_HAND(e, dos_rdlg_reset);
  DOS_HAND(e, dos_lexo_reset);
  DOS_HAND(e, dos_news_reset);
  dos_corewatch_reset(e);
  DOS_HAND(e, dos_pointer_reset);
  // Both maps and the cycles are set on screens that dos_engine_reset_screens has already shaped,
  // so this block has to stay below that call.
  dos_screen_build_ega_map(e, dos_front_screen(e));
  dos_screen_build_ega_map(e, dos_back_screen(e));
  map_palette_cycles(e);
  w->pointer_valid = 0;
  w->pointer_generation = 0;
  DOS_HAND(e, dos_title_reset);
  // Comes last because it asks the modules whether they are busy, and they should answer from
  // their reset state.
  dos_update_pointer(e);
}

void dos_engine_message(DosEngine* e, const WindowEvent* ev) {
  DosWatchState* w = &e->watch;
  if (ev->kind == kWinEvDestroyed) {
    // Done before dos_screens_message hears of the destruction, while the stack entry still names
    // the window. Finding an active replica here arms the hold, so the last picture can stay up
    // until the next screen is ready; for the setup screen the hold also has to survive title
    // state 8.
    for (int32_t i = e->screens.count - 1; i >= 0; --i) {
      const DosScreenEntry* s = entry_at(e, i);
      if (s->definition && s->definition->kind == 1 && s->window == ev->handle && replica_of(e, s)) {
        w->lost_window = ev->handle;
        w->hold_armed = 1;
        if (s->definition->id == kSetupScreen) w->hold_through_setup = 1;
        break;
      }
    }
  }
  dos_screens_message(e, ev);
  DOS_HAND(e, dos_title_message, ev);
  DOS_HAND(e, dos_setup_message, ev);
  DOS_HAND(e, dos_report_message, ev);
  DOS_HAND(e, dos_palace_message, ev);
  DOS_HAND(e, dos_leader_message, ev);
  DOS_HAND(e, dos_city_message, ev);
  DOS_HAND(e, dos_space_message, ev);
  DOS_HAND(e, dos_cityview_message, ev);
  DOS_HAND(e, dos_lexo_message, ev);
  DOS_HAND(e, dos_news_message, ev);
  DOS_HAND(e, dos_bitmaps_message, ev);
  DOS_HAND(e, dos_preskin_message, ev);
  DOS_HAND(e, dos_rdlg_message, ev);
  DOS_HAND(e, dos_aplay_message, ev);
  end_of_event(e, ev->virtual_us);
  if (ev->kind == kWinEvCursor) {
    CoreCursorInfo info{};
    // The shape comes from the core's current cursor information, with 0 passed when that cannot
    // be read.
    DOS_HAND(e, dos_set_pointer_shape, core_cursor_info(&info) ? info.cursor : 0);
  }
  return_fade_check(e, ev->virtual_us);
  // Has to follow end_of_event, since a held frame hides the pointer and dos_window_watch has only
  // just decided that.
  dos_update_pointer(e);
}

void dos_engine_call(DosEngine* e, const CallEvent* ev) {
  DosWatchState* w = &e->watch;
  const bool entry = ev->phase == 1;
  // A new game waits for a fresh map but starts without a hold: one armed earlier would otherwise
  // keep an old picture over the setup pages.
  if (ev->hook == kHookRunNewGameSetup && entry) {
    await_map(w);
    w->hold_through_setup = 0;
    w->hold_armed = 0;
  }
  if (ev->hook == kHookLoadGameFromFileDialog && title_menu_load(e, ev)) {
    // The load dialog is handled in three steps. On entry the hold is armed only if the engine is
    // in present mode 1. An exit with AX 0xFFFF takes everything back, as no load follows. Any
    // other exit arms the hold through title state 8 and notes the view serial again, so a map
    // view made while the dialog was up does not pass for the loaded one.
    if (entry) {
      w->hold_through_setup = 0;
      w->hold_armed = dos_present_mode(e) == 1 ? 1 : 0;
      await_map(w);
    } else if (core_reg_ax() == 0xFFFF) {
      w->hold_through_setup = 0;
      w->await_map = 0;
      w->hold_armed = 0;
    } else {
      w->hold_through_setup = 1;
      w->hold_armed = 1;
      await_map(w);
    }
  }
  // In title state 9 the game now waits for the player, so the hold must end here even if
  // dos_map_ready has not yet said yes; otherwise the player would be asked for input behind a
  // stale picture.
  if ((ev->hook == kHookBlinkActiveUnitUntilInput || ev->hook == kHookWaitForKeyOrClick) && entry && w->hold_armed &&
      dos_title_state(e)->state == 9) {
    w->await_map = 0;
    w->hold_armed = 0;
  }
  // Counted on exit, when the drawing is done. The bits match those of wanted in dos_map_ready: 1
  // for the small map, 2 for the status panel.
  if (!entry) {
    if (ev->hook == kHookDrawSmTiles) w->panels_drawn |= 1;
    if (ev->hook == kHookDrawStatusQorPanels || ev->hook == kHookDrawUnitInfoPanel) w->panels_drawn |= 2;
  }
  // On entry the screen stack and the title module hear the call first, on exit last. The modules
  // between them thus see the stack with the entry already applied, and on exit before the stack
  // has dealt with it.
  if (entry) {
    dos_screens_call(e, ev);
    DOS_HAND(e, dos_title_call, ev);
    dos_corewatch_call(e, *ev);
    DOS_HAND(e, dos_replay_call, ev);
    DOS_HAND(e, dos_bitmaps_call, ev);
    dos_elements_call(e, ev);
    screen_modules_call(e, ev);
    DOS_HAND(e, dos_news_call, ev);
    DOS_HAND(e, dos_rdlg_call, ev);
    DOS_HAND(e, dos_lexo_call, ev);
    // While a return fade is pending the back palette belongs to the fade, so the cycles stand
    // still.
    if (ev->hook == kHookCyclePaletteColors && !dos_return_fade_pending(e) && !dos_sixteen_colours(e))
      dos_cycles_step(e, dos_colour_cycles(e), &dos_back_screen(e)->palette);
  } else {
    DOS_HAND(e, dos_title_frame, ev->virtual_us);
    DOS_HAND(e, dos_bitmaps_call, ev);
    DOS_HAND(e, dos_replay_call, ev);
    screen_modules_call(e, ev);
    DOS_HAND(e, dos_lexo_call, ev);
    DOS_HAND(e, dos_news_call, ev);
    dos_elements_call(e, ev);
    dos_corewatch_call(e, *ev);
    // Opening the map sets up both screens' colour maps and the cycles afresh. The play screen's
    // map palette comes after the cycles, which write the same back palette, and only in title
    // phase 1.
    if (ev->hook == kHookWdwMapOpen) {
      dos_screen_build_ega_map(e, dos_front_screen(e));
      dos_screen_build_ega_map(e, dos_back_screen(e));
      dos_front_screen(e)->textured = 1;
      map_palette_cycles(e);
      if (dos_title_phase(e) == 1) DOS_HAND(e, dos_aplay_map_palette);
    }
    dos_screens_call(e, ev);
    DOS_HAND(e, dos_title_call, ev);
  }
  end_of_event(e, ev->virtual_us);
  return_fade_check(e, ev->virtual_us);
  dos_update_pointer(e);
}

void dos_engine_invalidate(DosEngine* e, int32_t width, int32_t height, const Rect* rect) {
  // A null rectangle becomes an empty one at the origin, and the rest of the entry still runs.
  // Otherwise the edges are cut to the client area: {-5, 10, 700, 500} in 640 x 480 becomes {0,
  // 10, 640, 480}.
  Rect r = rect ? *rect : Rect{0, 0, 0, 0};
  if (r.x0 < 0) r.x0 = 0;
  if (r.y0 < 0) r.y0 = 0;
  if (r.x1 > width) r.x1 = width;
  if (r.y1 > height) r.y1 = height;
  dos_note_host_frame(e, pres_windows_frame_ref());
  dos_invalidate_rect(e, r);
  DOS_HAND(e, dos_aplay_invalidate);
  DOS_HAND(e, dos_rdlg_invalidate);
  DOS_HAND(e, dos_news_invalidate);
  // The anchor is set before dos_preskin_invalidate so that the part works with the new value. The
  // listener is told by hand here because it also records the value.
  const int32_t anchor = pres_layers_on();
  dos_part_heard(e->parts_heard, "dos_preskin_set_client_anchor", anchor ? 1 : 0);
  dos_preskin_set_client_anchor(e, anchor);
  DOS_HAND(e, dos_preskin_invalidate);
  dos_window_watch(e);
  dos_update_pointer(e);
}

void dos_engine_frame(DosEngine* e, uint64_t t) {
  DOS_HAND(e, dos_title_frame, t);
  dos_return_fade_frame(e, &dos_back_screen(e)->palette, t);
  DOS_HAND(e, dos_palace_frame, t);
  DOS_HAND(e, dos_space_frame, t);
  DOS_HAND(e, dos_aplay_frame, t);
  DOS_HAND(e, dos_city_frame, t);
  DOS_HAND(e, dos_cityview_frame, t);
  DOS_HAND(e, dos_rdlg_frame, t);
  DOS_HAND(e, dos_report_frame, t);
  DOS_HAND(e, dos_news_frame, t);
  dos_window_watch(e);
  dos_update_pointer(e);
}

int32_t dos_engine_follows_core_frames(DosEngine*) { return 0; }

Surface* dos_engine_surface_with_damage(DosEngine* e, Rect* damage) {
  return dos_compose_frame(e, pres_windows_frame_ref(), damage, 1);
}

Surface* dos_engine_surface(DosEngine* e) {
  // This caller gets no damage, so the rectangle goes into a local and is dropped.
  Rect scratch{};
  return dos_compose_frame(e, pres_windows_frame_ref(), &scratch, 0);
}

int32_t dos_engine_pointer_image(DosEngine* e, PointerImage* out, int32_t* changed) {
  DosWatchState* w = &e->watch;
  const DosPointerImage* p = dos_pointer_image(e);
  // Forgetting the generation makes the next image count as changed, even if it carries the same
  // generation as the last one handed out.
  if (p == nullptr) {
    if (changed) *changed = 0;
    w->pointer_valid = 0;
    return 0;
  }
  // A hidden pointer is still an answer of 1, with null pixels but its size and hot spot kept.
  if (out) *out = PointerImage{p->hidden ? nullptr : p->pixels, p->width, p->height, p->hot_x, p->hot_y};
  // Each call uses up the change, even when changed is null. Generation 4 gives 1 on the first
  // call and 0 on the second, until the generation moves or no image was available in between.
  if (changed) *changed = !w->pointer_valid || p->generation != w->pointer_generation ? 1 : 0;
  w->pointer_generation = p->generation;
  w->pointer_valid = 1;
  return 1;
}

int32_t dos_engine_picture(DosEngine* e, uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette) {
  return dos_indexed_frame(e, pixels, width, height, palette);
}

uint8_t dos_engine_screen_kind(DosEngine* e) { return dos_present_mode(e) == 1 ? 1 : 2; }
int32_t dos_engine_birth_running(DosEngine* e) { return dos_birth_running(e); }
int32_t dos_engine_in_game(DosEngine* e) { return dos_title_state(e)->state == 9 ? 1 : 0; }

int32_t dos_frame_held(DosEngine* e) { return e->watch.frame_held; }

int32_t dos_is_shown_instance(DosEngine* e) {
  return pres_active_kind() == kKindDos && dos_mux_shown_index() == e->style->index ? 1 : 0;
}

int32_t dos_m68k_presentation_current() {
  const int32_t k = pres_active_kind();
  return k == kKindAmiga || k == kKindAtarist ? 1 : 0;
}

int32_t dos_bs_running() { return pres_bs_running(); }
void dos_note_frames(int32_t changed) { pres_dos_frame_count(1, changed); }
int32_t dos_host_flag() { return host_modern_verify(); }

void dos_update_pointer(DosEngine* e) {
  bool hide = e->watch.frame_held != 0;
  // A busy title module hides the pointer except while the saved-game picker is showing, which
  // needs it.
  if (!hide && DOS_HAND(e, dos_title_busy) && !dos_saves_showing(e)) hide = true;
  // The chain stops at the first busy module, so the part listener hears only the names up to that
  // one; reordering it changes what a test records.
  if (!hide)
    hide = DOS_HAND(e, dos_report_busy) || DOS_HAND(e, dos_palace_busy) || DOS_HAND(e, dos_city_busy) ||
           DOS_HAND(e, dos_space_busy) || DOS_HAND(e, dos_cityview_busy) || DOS_HAND(e, dos_leader_busy) ||
           DOS_HAND(e, dos_lexo_busy) || DOS_HAND(e, dos_news_busy);
  dos_part_heard(e->parts_heard, "dos_set_pointer_hidden", hide ? 1 : 0);
  dos_set_pointer_hidden(e, hide ? 1 : 0);
  DOS_HAND(e, dos_pointer_update);
}

int32_t dos_window_accounted(DosEngine* e, uint16_t h) {
  if (h == 0) return 1;
  W16WindowInfo info{};
  // The lost replica's handle is excused only while that window is gone or hidden. Once a shown
  // window carries the handle, it is judged like any other.
  if (h == e->watch.lost_window && (!core_window_info(h, &info) || !info.shown)) return 1;
  int32_t ok = 0;
  const uint16_t map = core_read16(kMapWindowPort, &ok);
  if (ok && h == map && core_window_info(h, &info) && info.shown && is_class(info, "QOR")) return 1;
  return bound_by_kind(e, h, 1);
}

int32_t dos_foreign_window_up(DosEngine* e) {
  // The active window is tested first, and there the small map and status windows are not excused;
  // they are skipped only in the walk over the desktop's children below.
  if (!dos_window_accounted(e, core_active_window())) return 1;
  uint16_t h = core_first_child(core_desktop_window());
  for (int32_t n = 0; h != 0 && n < kOrderWindows; ++n, h = core_next_sibling(h)) {
    W16WindowInfo info{};
    if (!core_window_info(h, &info) || !info.shown) continue;
    if (is_class(info, "WdwSmMap") || is_class(info, "WdwStatus")) continue;
    if (!dos_window_accounted(e, h)) return 1;
  }
  return 0;
}

int32_t dos_map_ready(DosEngine* e) {
  const DosWatchState* w = &e->watch;
  int32_t ok = 0;
  const uint16_t map = core_read16(kMapWindowPort, &ok);
  W16WindowInfo info{};
  if (!ok || map == 0 || !core_window_info(map, &info) || !info.shown || !is_class(info, "QOR")) return 0;
  // The zoom view must belong to the map window and have been built at least once; while a map is
  // awaited it must also be newer than the one await_map noted.
  if (view_window() != map || view_serial() == 0) return 0;
  if (w->await_map && view_serial() == w->map_view_serial) return 0;
  int32_t wanted = 0;
  const uint32_t ports[2] = {kWorldMapWindowPort, kStatusWindowPort};
  for (int32_t bit = 0; bit < 2; ++bit) {
    const uint16_t h = core_read16(ports[bit], &ok);
    if (!ok) return 0;
    // Only a panel that is open, shown and not minimised is waited for. With both up wanted is 3;
    // if just the small map has been drawn, 3 & ~1 leaves 2 and the map is not ready until the
    // status panel is drawn too.
    if (h != 0 && core_window_info(h, &info) && info.shown && (info.style & kMinimised) == 0) wanted |= 1 << bit;
  }
  return (!w->await_map || (wanted & ~w->panels_drawn) == 0) && dos_aplay_panels_ready(e, wanted) ? 1 : 0;
}

void dos_window_watch(DosEngine* e) {
  DosWatchState* w = &e->watch;
  const DosTitleState* t = dos_title_state(e);
  const int32_t count = e->screens.count;
  const DosScreenEntry* top = count > 0 ? entry_at(e, count - 1) : nullptr;
  const DosScreenDef* topdef = top ? top->definition : nullptr;
  // The hold is worked out anew at each call from three separate cases, so nothing but hold_armed
  // and the stack keeps it alive.
  w->frame_held = 0;
  bool check_b = false;
  if (w->hold_armed) {
    // Title states 1, 2 and 7 end an armed hold, 8 keeps it only when hold_through_setup is set, 9
    // keeps it until the map is ready, and the remaining states keep it.
    switch (t->state) {
      case 1: case 2: case 7: w->hold_armed = 0; break;
      case 8:
        if (!w->hold_through_setup) w->hold_armed = 0;
        else check_b = true;
        break;
      case 9:
        if (dos_map_ready(e)) {
          w->await_map = 0;
          w->hold_armed = 0;
        } else {
          check_b = true;
        }
        break;
      default: check_b = true; break;
    }
  }
  // An armed hold shows only if nothing else has a claim to the screen: no top screen of kind 2 or
  // 4, no active replica and no unknown window. The test that walks the core's windows stands
  // last, so it is often not needed.
  if (check_b && (topdef == nullptr || (topdef->kind != 2 && topdef->kind != 4)) && !dos_top_replica_active(e) &&
      dos_foreign_windows(e) == 0 && !dos_foreign_window_up(e))
    w->frame_held = 1;
  bool setup_held = false;
  // Second case: the setup screen is on top without an active replica, while a screen below it
  // still has one, whose picture can stay up meanwhile.
  if (t->state == 8 && dos_setup_active(e) && topdef && topdef->id == kSetupScreen && topdef->kind == 1 &&
      !replica_of(e, top) && dos_foreign_windows(e) == 0 && !dos_foreign_window_up(e)) {
    for (int32_t i = count - 2; i >= 0 && !setup_held; --i) {
      const DosScreenEntry* s = entry_at(e, i);
      if (s->definition && s->definition->kind == 1 && replica_of(e, s)) setup_held = true;
    }
    if (setup_held) w->frame_held = 1;
  }
  // Third case, in title state 0: screen 1 or 25 is on top without its replica. The search below
  // starts at the bottom and includes the top, so screen 1 satisfies it by itself, while 25 needs
  // a screen 1 under it.
  if (!setup_held && t->state == 0 && topdef && topdef->kind == 1 && (topdef->id == 1 || topdef->id == 25) &&
      !replica_of(e, top) && (dos_title_value(e) != 0 || t->intro_dialog != 0) && dos_foreign_windows(e) == 0 &&
      !dos_foreign_window_up(e)) {
    for (int32_t i = 0; i < count; ++i) {
      const DosScreenEntry* s = entry_at(e, i);
      if (s->definition && s->definition->kind == 1 && s->definition->id == 1) {
        w->frame_held = 1;
        break;
      }
    }
  }
  // Passed on when 0 as well, which is what releases an earlier hold.
  dos_hold_replica(e, w->frame_held);
}

void dos_watch_windows(DosEngine* e) {
  DosWatchState* w = &e->watch;
  const bool verify = dos_host_flag() != 0;
  // With no replica on top last time, the same stack serial and a stored count of 0, a new scan
  // would give 0 again. When the host's verify flag is on the scan runs anyway, and the frame
  // counter is told 1 if it contradicts the shortcut.
  const bool unchanged =
      w->top_not_replica && dos_screens_serial(e) == w->stack_serial_seen && dos_foreign_windows(e) == 0;
  if (unchanged && !verify) return;
  const DosScreenEntry* p = nullptr;
  for (int32_t i = e->screens.count - 1; i >= 0 && p == nullptr; --i) {
    const DosScreenEntry* s = entry_at(e, i);
    if (s->definition && s->definition->kind != 2) p = s;
  }
  const bool active = p && p->definition->kind == 1 && replica_of(e, p);
  w->top_not_replica = active ? 0 : 1;
  w->stack_serial_seen = dos_screens_serial(e);
  if (unchanged) pres_dos_frame_count(3, w->top_not_replica == 0 ? 1 : 0);
  int32_t count = 0;
  W16WindowPlace wi{};
  if (active && p->window != 0 && core_window_place(p->window, &wi)) {
    const uint16_t desktop = core_desktop_window();
    // The replica's window may be a child, but the order walk below sees only the desktop's
    // children, so its top-level ancestor is found first. If it cannot be reached the count stays
    // 0.
    uint16_t a = p->window;
    bool walked = false;
    for (int32_t n = 0; n < kOrderAncestors; ++n) {
      W16WindowPlace ai{};
      if (!core_window_place(a, &ai)) break;
      if (ai.parent == 0 || ai.parent == desktop) {
        walked = true;
        break;
      }
      a = ai.parent;
    }
    if (walked && wi.shown) {
      const W16Rect c = wi.client_rect;
      uint16_t h = core_first_child(desktop);
      // Stops at the replica's own top-level window, so only windows ahead of it in the sibling
      // order are counted.
      for (int32_t n = 0; h != 0 && h != a && n < kOrderWindows; ++n, h = core_next_sibling(h)) {
        W16WindowPlace hi{};
        if (!core_window_place(h, &hi) || !hi.shown) continue;
        const W16Rect r = hi.window_rect;
        // Strict comparisons, so windows that merely touch do not overlap: a client area ending at
        // 320 and a window starting at 320 are apart. The engine's own boxes, skipped next, do not
        // count as foreign.
        if (!(r.left < c.right && r.right > c.left && r.top < c.bottom && r.bottom > c.top)) continue;
        if (dos_preskin_has_box(e, h) || bound_by_kind(e, h, 2)) continue;
        ++count;
      }
    }
  }
  dos_set_foreign_windows(e, count);
}

void dos_watch_bitmaps(DosEngine* e) {
  // Takes the topmost followed dialog, even if other screens lie over it. When there is none the
  // bitmap cache is told 0, so it does not stay tied to a window that has closed.
  for (int32_t i = e->screens.count - 1; i >= 0; --i) {
    const DosScreenEntry* s = entry_at(e, i);
    if (s->definition && s->definition->kind == 1 && s->window != 0 && dos_is_followed_dialog(s->definition->template_id)) {
      dos_bitmaps_set_top(e, s->window);
      return;
    }
  }
  dos_bitmaps_set_top(e, 0);
}

#undef DOS_HAND
