// The World reports scene's records, report stack, following of the game's calls and windows, the
// page shown at the game's copies and waits, the Escape that closes a report and the score
// report's fade before it.
#include "m68/dialogs/m68_world.h"

#include <cstring>

#include "dos/dos_routines.h"
#include "game/game_globals.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_report_scenes.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "present/core_events.h"
#include "present/game_screens.h"
#include "present/pres_controller.h"
#include "present/pres_translit.h"
#include "present/probe_tables.h"

namespace {

// Follows the game's report calls and keeps, for the current report, a page being drawn and a
// shown copy of it. An opening call pushes a level and its exit pops it; the calls between them
// draw on the page, and the game's copy or wait moves the page to the shown canvas.
// m68_world_canvas offers that canvas while the right game window is active. A press is answered
// once the game's wait has flushed its input: with Escape at once, or on the score report with a
// fade that m68_world_update runs and m68_world_poll_input ends with Escape.
constexpr uint32_t kWldRetTruncateWonder = 0x11880D57, kWldRetFlushInWait = 0x10380C3D;
constexpr uint16_t kWldReportTemplate = 148;

// A report of the scene by the opening call of its game screen: kind and page background.
struct WldKind {
  uint16_t hook;
  int32_t kind, background;
};
constexpr WldKind wld_screen(uint16_t screen, int32_t kind, int32_t background) {
  return {game_screen_opening_hook(screen), kind, background};
}
constexpr WldKind kWldKinds[] = {
    wld_screen(kGameScreenWondersOfTheWorld, kM68WorldWonders, 3),
    wld_screen(kGameScreenTopFiveCities, kM68WorldTopFive, 3),
    wld_screen(kGameScreenQorvaniaScore, kM68WorldScore, 3),
    wld_screen(kGameScreenWorldMap, kM68WorldMap, 0),
    wld_screen(kGameScreenDemographics, kM68WorldDemographics, 3),
    wld_screen(kGameScreenHistorianReport, kM68WorldHistorian, 3),
    wld_screen(kGameScreenPowerGraph, kM68WorldPowerGraph, 8),
    wld_screen(kGameScreenHallOfFame, kM68WorldHallOfFame, 15),
    wld_screen(kGameScreenRatingRanking, kM68WorldRating, 15),
};
constexpr int32_t kWldKindCount = static_cast<int32_t>(sizeof kWldKinds / sizeof kWldKinds[0]);

// Compares the table with the scene's screens entry by entry, then asks for the screen one past
// the end, so a screen added to the scene without a row here also stops the build.
constexpr bool wld_kinds_are_the_scenes_screens() {
  for (int32_t i = 0; i < kWldKindCount; ++i)
    if (kWldKinds[i].hook != game_screen_opening_hook(m68_scene_screen(kM68SceneWorld, i))) return false;
  return m68_scene_screen(kM68SceneWorld, kWldKindCount) == kGameScreenNone;
}
static_assert(wld_kinds_are_the_scenes_screens(), "the reports are the scene's game screens in its order");

const WldKind* wld_starting(uint16_t hook) {
  for (const WldKind& k : kWldKinds)
    if (k.hook == hook) return &k;
  return nullptr;
}

bool wld_returns_to(const CallEvent* e, const uint32_t* sites, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (e->return_address == sites[i]) return true;
  return false;
}

// Indexes by depth without looking at active or overflow, so callers that need a followed report
// test those first.
M68WorldReport& wld_level(M68WorldModule* m) { return m->follow.levels[m->follow.depth]; }
const M68WorldReport& wld_level(const M68WorldModule* m) { return m->follow.levels[m->follow.depth]; }
const M68EditionTraits& wld_traits(const M68WorldModule* m) { return *m->state.art.edition->traits; }
bool wld_own_kind(const M68WorldModule* m) { return m68_screen_host.active_kind() == wld_traits(m).kind; }
// Returns the number of events made. Callers change their state only when it is not 0, so an
// Escape that could not be made is tried again.
int32_t wld_escape(InputEvent* out, int32_t capacity) { return m68_make_key(out, capacity, 27, 1, 27); }

// City 0 is a valid index, so zeroing alone would name a city; -1 says that no row has one yet.
void wld_clear_level(M68WorldReport* r) {
  std::memset(r, 0, sizeof *r);
  r->city = -1;
}

bool wld_window_is_active(uint16_t window) { return m68_window_is_active(window) != 0; }

// The score report without a score, and the rating without a rank, are the game's own to show.
bool wld_condition(const CallEvent* e) {
  const int16_t first = static_cast<int16_t>(m68_game_reads.call_arg16(*e, 0));
  const int16_t second = static_cast<int16_t>(m68_game_reads.call_arg16(*e, 1));
  if (e->hook == kHookShowQorvaniaScore) return second != 0;
  if (e->hook != kHookShowQorvaniaRatingRanking) return true;
  int32_t ok = 1;
  // The rank depends on the game's difficulty as well as the two arguments. If the difficulty
  // cannot be read, or bit 15 of the rank is set, the rating is not followed.
  const int16_t difficulty = static_cast<int16_t>(m68_game_reads.read16(gg::g_difficultyLevel.base(), &ok));
  return ok != 0 && (dos_routines.rating_rank(first, second, difficulty, nullptr) & 0x8000) == 0;
}

bool wld_game_string(FarPtr at, char* out, int32_t size) { return m68_read_game_string_sized(at, out, size) != 0; }

// The score page's title, centred at its top.
bool wld_score_title(M68WorldModule* m) {
  const char* title = m68_source_program_string(m->state.art.source, 100, 272, nullptr);
  const M68Font* font = m68_source_font(m->state.art.source, 1);
  if (title == nullptr || font == nullptr) return false;
  const int32_t length = static_cast<int32_t>(std::strlen(title));
  if (length >= 512) return false;
  // Centred on x 160, the middle of the 320-pixel page: a title 100 wide starts at 110.
  const int32_t width = m68_text_width(m->state.art.edition, font, title, length);
  m68_canvas_draw_text(&m->state.page[m->follow.depth], font, static_cast<int16_t>(160 - width / 2), 2, title, length,
                       15, 0, 0);
  return true;
}

// Publishes the finished page, so a half-drawn one is not seen. Clearing input_sent lets the
// player's next press be answered for the new page.
void wld_show_page(M68WorldModule* m) {
  M68WorldReport& r = wld_level(m);
  m68_report_restore(&m->state.shown[m->follow.depth], &m->state.page[m->follow.depth]);
  r.shown_flag = r.valid;
  r.input_sent = 0;
}

void wld_push(M68WorldModule* m, const CallEvent* e, const WldKind& k, M68Canvas* backdrop) {
  M68WorldFollow& f = m->follow;
  // When the push is refused, the current level's record and canvases stay as they are.
  if (m68_report_push(f) == 0) return;
  M68WorldReport& r = wld_level(m);
  wld_clear_level(&r);
  r.kind = k.kind;
  // Must be set before m68_world_restart_page, which looks up the background colour by this hook.
  r.hook = static_cast<int16_t>(k.hook);
  r.valid = 1;
  // Stands in for the report's own window until m68_world_on_message sees the dialog created.
  r.start_window = static_cast<int16_t>(m68_game_reads.active_window());
  if (backdrop != nullptr && m68_canvas_capture_centred(&m->state.shown[f.depth], backdrop, 0) != 0) r.shown_flag = 1;
  m68_world_restart_page(m);
  // The map and the Hall of Fame are drawn whole here from the game's memory, and
  // m68_world_draw_call later ignores their texts and lines. The rating gets its border and top
  // here and its texts from later calls; the other kinds start with a bare background.
  if (k.kind == kM68WorldMap) {
    r.valid = m68_world_draw_world_map(m);
  } else if (k.kind == kM68WorldHallOfFame) {
    r.valid = m68_world_draw_hall_of_fame(m, static_cast<int16_t>(m68_game_reads.call_arg16(*e, 0)));
  } else if (k.kind == kM68WorldRating) {
    m68_world_draw_border(m);
    m68_world_draw_rating_top(m);
  }
  wld_show_page(m);
}

void wld_pop(M68WorldModule* m, const CallEvent* e) {
  M68WorldFollow& f = m->follow;
  if (m68_report_pop(f, e->hook) == 0) return;
  // Cleared so that the next report on this level does not inherit a window, a fade or a kept
  // text.
  wld_clear_level(&wld_level(m));
  m68_report_end(f);
}

// The game's routines are shared by many callers, so the return address, segment in the high word
// and offset in the low, tells which calls belong to a report. Entry is phase 1; the copy and the
// flush count at their exit, when the game has done them.
void wld_follow(M68WorldModule* m, const CallEvent* e) {
  static constexpr uint32_t kShowSites[] = {0x101803BE, 0x1080055A, 0x11880BCD};
  static constexpr uint32_t kWaitSites[] = {0x101803C6, 0x10800562, 0x10800968, 0x11880BD5};
  M68WorldReport& r = wld_level(m);
  const bool entry = e->phase == 1;
  switch (e->hook) {
    case kHookDrawReportHeader:
      // The score's page begins at its header: the page is wiped first and the title drawn after,
      // or the wipe would take the title with it.
      if (entry && r.kind == kM68WorldScore) {
        m68_world_restart_page(m);
        if (!wld_score_title(m)) r.valid = 0;
      }
      return;
    case kHookTruncateStringToLogicalWidth:
      // Taken at entry, while the string is still whole. m68_world_replay_text draws this kept
      // text in place of the game's shortened one.
      if (entry && e->return_address == kWldRetTruncateWonder && r.kind == kM68WorldWonders &&
          !wld_game_string(m68_game_reads.call_arg32(*e, 0), r.text, sizeof r.text))
        r.valid = 0;
      return;
    case kHookFillRectLogical:
      // Every fill the wonders report makes begins its page again.
      if (entry && r.page_open != 0 && r.kind == kM68WorldWonders && e->return_address >> 16 == 0x1188) {
        m68_world_restart_page(m);
        return;
      }
      m68_world_draw_call(m, e);
      return;
    case kHookCopyPortToWindow:
      if (!entry && wld_returns_to(e, kShowSites, 3)) wld_show_page(m);
      return;
    case kHookWaitForKeyOrClick:
      if (!wld_returns_to(e, kWaitSites, 4)) return;
      if (entry) {
        // The graph's curves are drawn from the game's samples rather than from its calls, and
        // must be on the page before wld_show_page copies it.
        if (r.kind == kM68WorldPowerGraph) m68_world_draw_power_graph(m);
        // The rating's own row stands out.
        if (r.kind == kM68WorldRating && r.row_y >= 0)
          m68_canvas_replace_colour(&m->state.page[m->follow.depth], 80, static_cast<int16_t>(r.row_y - 1), 160, 8, 15,
                                    14);
        wld_show_page(m);
        r.in_wait = 1;
        r.input_sent = 0;
      } else {
        r.in_wait = 0;
      }
      // Cleared at entry and at exit alike: a press is not answered until the flush inside this
      // wait has returned.
      r.awaiting_input = 0;
      return;
    case kHookFlushInputEvents:
      // The wait first throws away pending input, so an Escape sent before this point would be
      // lost with it.
      if (!entry && e->return_address == kWldRetFlushInWait && r.in_wait != 0) r.awaiting_input = 1;
      return;
    default:
      m68_world_draw_call(m, e);
      return;
  }
}

// Gives the shown picture its colours back and clears input_sent, so that a later press can start
// the fade again.
void wld_undo_fade(M68WorldModule* m) {
  M68WorldReport& r = wld_level(m);
  r.input_sent = r.fade_state = 0;
  m68_canvas_set_palette(&m->state.shown[m->follow.depth], r.saved_palette);
}

}  // namespace

int32_t m68_world_init(M68Edition*, void* context, const EditionSource* source) {
  M68WorldModule* module = static_cast<M68WorldModule*>(context);
  if (module == nullptr) return 0;
  M68WorldState& s = module->state;
  // Zeroed before the canvases are made, because the failure path hands the same fields to
  // m68_world_release.
  std::memset(&s, 0, sizeof s);
  if (m68_report_canvases_make(&s.art, s.page, s.shown, source) == 0) {
    m68_world_release(module);
    return 0;
  }
  m68_world_reset(module);
  return 1;
}

void m68_world_release(void* context) {
  M68WorldModule* module = static_cast<M68WorldModule*>(context);
  if (module == nullptr) return;
  M68WorldState& s = module->state;
  m68_report_canvases_free(s.page, s.shown);
  // Also leaves art.edition null, which makes the call, input and poll entries return early until
  // the next init.
  std::memset(&s, 0, sizeof s);
}

// Forgets what was learnt from the game but keeps the art and canvases, so the scene can go on
// without a new init.
void m68_world_reset(void* context) {
  M68WorldModule* module = static_cast<M68WorldModule*>(context);
  if (module == nullptr) return;
  std::memset(&module->follow, 0, sizeof module->follow);
  wld_clear_level(&module->follow.levels[0]);
  wld_clear_level(&module->follow.levels[1]);
}

void m68_world_restart_page(M68WorldModule* module) {
  if (module == nullptr) return;
  M68WorldReport& r = wld_level(module);
  M68Canvas* page = &module->state.page[module->follow.depth];
  const WldKind* k = wld_starting(static_cast<uint16_t>(r.hook));
  m68_canvas_set_palette(page, module->state.art.sp256->palette);
  m68_canvas_fill(page, 0, 0, kM68ScreenWidth, kM68ScreenHeight, static_cast<uint8_t>(k != nullptr ? k->background : 0));
  r.page_open = 1;
  r.row_count = r.icon_count = 0;
  // Beyond the right edge on purpose: the first citizen icon wraps at once and opens row one. With
  // a spacing of 8 that row lies at y 26 + 8 = 34.
  r.icon_x = 999;
  r.icon_y = 26;
  r.row_y = -1;
}

int32_t m68_world_update(void* context, uint64_t now) {
  M68WorldModule* module = static_cast<M68WorldModule*>(context);
  if (module == nullptr || module->state.art.edition == nullptr) return m68_world_canvas(module) != nullptr ? 1 : 0;
  M68WorldReport& r = wld_level(module);
  if (r.fade_state == 0) return m68_world_canvas(module) != nullptr ? 1 : 0;
  // State 3 is accepted without in_wait because the game leaves its wait when it takes the Escape;
  // the picture must stay faded until the window goes.
  if (wld_own_kind(module) && r.valid != 0 && r.shown_flag != 0 && (r.in_wait != 0 || r.fade_state == 3) &&
      wld_window_is_active(static_cast<uint16_t>(r.report_window))) {
    const int32_t done = m68_report_fade(module->state.art.edition, &module->state.shown[module->follow.depth],
                                         r.saved_palette, r.fade_start, now);
    // State 2 tells m68_world_poll_input that the Escape is due. State 3 is left alone, though the
    // fade is still applied to the palette.
    if (r.fade_state == 1 && done != 0) r.fade_state = 2;
    return m68_world_canvas(module) != nullptr ? 1 : 0;
  }
  // The report lost its window, its wait or its validity during the fade, so the fade is taken
  // back instead of closing anything.
  wld_undo_fade(module);
  return m68_world_canvas(module) != nullptr ? 1 : 0;
}

M68Canvas* m68_world_canvas(void* context) {
  M68WorldModule* module = static_cast<M68WorldModule*>(context);
  if (module == nullptr) return nullptr;
  const M68WorldFollow& f = module->follow;
  const M68WorldReport& r = f.levels[f.depth];
  if (f.active == 0 || f.overflow != 0 || r.valid == 0 || r.shown_flag == 0) return nullptr;
  const uint16_t report = static_cast<uint16_t>(r.report_window), start = static_cast<uint16_t>(r.start_window);
  // Once the dialog is known it must be active, shown and enabled. Before that it is enough that
  // the window active at the report's start still is, and a start window of 0 shows nothing.
  const bool showing = report != 0 ? wld_window_is_active(report)
                                   : start != 0 && m68_game_reads.active_window() == start;
  return showing ? &module->state.shown[f.depth] : nullptr;
}

void m68_world_on_message(void* context, const WindowEvent* event) {
  M68WorldModule* module = static_cast<M68WorldModule*>(context);
  if (module == nullptr || event == nullptr) return;
  M68WorldFollow& f = module->follow;
  if (f.active == 0 || f.overflow != 0) return;
  M68WorldReport& r = wld_level(module);
  // The first matching dialog is kept; another with the same template does not replace it while
  // report_window is set.
  if (event->kind == kWinEvDialogCreated && event->create.template_id == kWldReportTemplate && r.report_window == 0) {
    r.report_window = static_cast<int16_t>(event->handle);
  } else if (event->kind == kWinEvDestroyed && event->handle != 0 &&
             event->handle == static_cast<uint16_t>(r.report_window)) {
    r.fade_state = r.in_wait = r.awaiting_input = r.shown_flag = 0;
    // start_window goes too. With it left in place, m68_world_canvas would fall back to it and
    // show the closed report again when that window became active.
    r.report_window = r.start_window = 0;
  }
}

void m68_world_on_call(void* context, const CallEvent* event, M68Canvas* backdrop) {
  M68WorldModule* module = static_cast<M68WorldModule*>(context);
  if (module == nullptr || event == nullptr || module->state.art.edition == nullptr) return;
  M68WorldFollow& f = module->follow;
  if (const WldKind* k = wld_starting(event->hook)) {
    // A score or rating call remembers whether its entry was followed, so that its exit undoes
    // exactly that even when its condition reads otherwise by then.
    const bool conditional = event->hook == kHookShowQorvaniaScore || event->hook == kHookShowQorvaniaRatingRanking;
    if (event->phase == 1) {
      const bool followed = !conditional || wld_condition(event);
      if (conditional) {
        // One bit per call, 1 for not followed. A followed score with an unfollowed rating inside
        // gives binary 01: the rating's exit takes the 1 and is passed by, then the score's exit
        // takes the 0 and pops its level.
        f.passed_calls = f.passed_calls << 1 | (followed ? 0u : 1u);
        ++f.conditional_depth;
      }
      if (followed) wld_push(module, event, *k, backdrop);
    } else {
      // An exit without a remembered entry counts as followed and is left to wld_pop to judge.
      bool followed = true;
      if (conditional && f.conditional_depth > 0) {
        followed = (f.passed_calls & 1) == 0;
        f.passed_calls >>= 1;
        --f.conditional_depth;
      }
      if (followed) wld_pop(module, event);
    }
    return;
  }
  // A report that gave up draws nothing more, but its exit, handled above, still pops its level.
  if (f.active == 0 || f.overflow != 0 || wld_level(module).valid == 0) return;
  wld_follow(module, event);
}

int32_t m68_world_wants_input(const void* context, const InputEvent* event) {
  const M68WorldModule* module = static_cast<const M68WorldModule*>(context);
  if (module == nullptr || event == nullptr) return 0;
  return m68_report_wants(module->follow.keys_down, module->follow.buttons, event);
}

int32_t m68_world_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity) {
  M68WorldModule* module = static_cast<M68WorldModule*>(context);
  if (module == nullptr || event == nullptr || out == nullptr || module->state.art.edition == nullptr) return 0;
  M68WorldFollow& f = module->follow;
  // Releases come before the window tests, so a key pressed over a report and let go after it
  // closed does not stay marked as down.
  if (m68_report_release(f.keys_down, &f.buttons, event) != 0) return 0;
  // m68_report_press stands last in the chain, so a press is recorded only when it was meant for
  // this screen and a report is showing.
  if (event->target != wld_traits(module).screen_kind || !wld_own_kind(module) || m68_world_canvas(module) == nullptr ||
      m68_report_press(f.keys_down, &f.buttons, event) == 0)
    return 0;
  M68WorldReport& r = wld_level(module);
  // One answer per shown page, and none before the game's wait has flushed its input.
  if (r.in_wait == 0 || r.awaiting_input == 0 || r.input_sent != 0) return 0;
  if (r.kind == kM68WorldScore) {
    // The score report sends nothing yet. The palette is saved before the fade changes it, as the
    // fade is worked out from it and wld_undo_fade restores it.
    r.fade_state = 1;
    r.fade_start = m68_screen_host.clock_now(module->state.art.edition);
    std::memcpy(r.saved_palette, module->state.shown[f.depth].palette, sizeof r.saved_palette);
    r.input_sent = 1;
    return 0;
  }
  const int32_t n = wld_escape(out, capacity);
  if (n != 0) r.input_sent = 1;
  return n;
}

int32_t m68_world_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68WorldModule* module = static_cast<M68WorldModule*>(context);
  if (module == nullptr || out == nullptr || module->state.art.edition == nullptr) return 0;
  const M68WorldFollow& f = module->follow;
  M68WorldReport& r = wld_level(module);
  if (f.active == 0 || f.overflow != 0 || r.kind != kM68WorldScore || r.fade_state != 2) return 0;
  // The report may have gone between the end of the fade and this poll; an Escape sent then could
  // reach another window.
  if (!wld_own_kind(module) || r.in_wait == 0 || m68_world_canvas(module) == nullptr) {
    wld_undo_fade(module);
    return 0;
  }
  const int32_t n = wld_escape(out, capacity);
  // Leaving state 2 keeps the next poll from sending a second Escape.
  if (n != 0) r.fade_state = 3;
  return n;
}

int32_t m68_world_hides_pointer(const void* context) {
  const M68WorldModule* module = static_cast<const M68WorldModule*>(context);
  if (module == nullptr || module->follow.active == 0) return 0;
  const M68WorldReport& r = wld_level(module);
  // The pointer is hidden while a report is followed, except during the score report's fade.
  return r.kind == kM68WorldScore && r.fade_state != 0 ? 0 : 1;
}

// ---- the World reports' screen, scene 17

// Brought up by the game's ShowWondersOfTheWorld, ShowTopFiveCities, ShowQorvaniaScore,
// ShowWorldMap, ShowDemographicsReport, ShowHistorianReport, ShowPowerGraph, ShowHallOfFame,
// ShowQorvaniaRatingRanking.
constexpr M68Screen kM68WorldScreen = {
    .name = "World reports",
    .state_size = sizeof(M68WorldModule),
    .init = m68_world_init,
    .release = m68_world_release,
    .reset = m68_world_reset,
    .update = m68_world_update,
    .canvas = m68_world_canvas,
    .on_message = m68_world_on_message,
    .on_call = m68_world_on_call,
    .hides_pointer = m68_world_hides_pointer,
    .wants_input = m68_world_wants_input,
    .input = m68_world_input,
    .idle_input = m68_world_poll_input,
};
