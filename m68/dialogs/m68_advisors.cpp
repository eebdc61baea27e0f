// The advisors scene's records, report stack, following of the game's calls and windows, the page
// shown when the game copies it, the input that closes a report or chooses a nation, and the fade
// of the intelligence page after a dossier.
#include "m68/dialogs/m68_advisors.h"

#include <cstring>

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

// Hook rows of the calls the scene follows.
constexpr uint16_t kAdvReportSegment = 0x1018;
constexpr uint32_t kAdvRetBulbStep = 0x101804A9, kAdvRetNestedDossier = 0x1018170C,
                   kAdvRetIntelligenceShow = 0x1018163E, kAdvRetFlushInWait = 0x10380C3D;
constexpr uint16_t kAdvReportTemplate = 148;
constexpr int32_t kAdvNationKeyFirst = '1', kAdvButtonX = 282;

// A starting hook's report: kind, page background and the title's offset in program block 84. The
// starting hooks are the opening calls of the scene's game screens.
struct AdvKind {
  uint16_t hook;
  int32_t kind, background, title;
};
constexpr AdvKind adv_screen(uint16_t screen, int32_t kind, int32_t background, int32_t title) {
  return {game_screen_opening_hook(screen), kind, background, title};
}
constexpr AdvKind kAdvKinds[] = {
    adv_screen(kGameScreenScienceReport, kM68AdvisorsScience, 1, 42),
    adv_screen(kGameScreenMilitaryReport, kM68AdvisorsMilitary, 1, 72),
    adv_screen(kGameScreenTradeReport, kM68AdvisorsTrade, 2, 136),
    adv_screen(kGameScreenAttitudeAdvisor, kM68AdvisorsAttitude, 9, 630),
    adv_screen(kGameScreenCityStatus, kM68AdvisorsCityStatus, 8, 712),
    adv_screen(kGameScreenIntelligenceAdvisor, kM68AdvisorsIntelligence, 1, 284),
    adv_screen(kGameScreenDossier, kM68AdvisorsDossier, 1, 384),
    adv_screen(kGameScreenNestedDossier, kM68AdvisorsDossier, 1, 384),
    // Not a starting hook: the military report's second page.
    {kHookDrawCasualtyReport, kM68AdvisorsCasualties, 4, 120},
};
constexpr int32_t kAdvStartingKinds = 8;

constexpr bool adv_starts_on_the_scenes_screens() {
  for (int32_t i = 0; i < kAdvStartingKinds; ++i)
    if (kAdvKinds[i].hook != game_screen_opening_hook(m68_scene_screen(kM68SceneAdvisors, i))) return false;
  return m68_scene_screen(kM68SceneAdvisors, kAdvStartingKinds) == kGameScreenNone;
}
static_assert(adv_starts_on_the_scenes_screens(), "the starting rows are the scene's game screens in its order");

const AdvKind* adv_starting(uint16_t hook) {
  for (int32_t i = 0; i < kAdvStartingKinds; ++i)
    if (kAdvKinds[i].hook == hook) return &kAdvKinds[i];
  return nullptr;
}
const AdvKind* adv_of_kind(int32_t kind) {
  for (const AdvKind& k : kAdvKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

bool adv_returns_to(const CallEvent* e, const uint32_t* sites, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (e->return_address == sites[i]) return true;
  return false;
}
bool adv_in_report_code(const CallEvent* e) { return e->return_address >> 16 == kAdvReportSegment; }

M68AdvisorsReport& adv_level(M68AdvisorsModule* m) { return m->follow.levels[m->follow.depth]; }
const M68EditionTraits& adv_traits(const M68AdvisorsModule* m) { return *m->state.art.edition->traits; }
bool adv_own_kind(const M68AdvisorsModule* m) { return m68_screen_host.active_kind() == adv_traits(m).kind; }

void adv_clear_level(M68AdvisorsReport* r) {
  std::memset(r, 0, sizeof *r);
  r->city = -1;
}

int32_t adv_escape(InputEvent* out, int32_t capacity) { return m68_make_key(out, capacity, 27, 1, 27); }

void adv_push(M68AdvisorsModule* m, const CallEvent* e, const AdvKind& k, M68Canvas* backdrop) {
  M68AdvisorsFollow& f = m->follow;
  if (m68_report_push(f) == 0) return;
  M68AdvisorsReport& r = adv_level(m);
  adv_clear_level(&r);
  r.kind = k.kind;
  r.hook = static_cast<int16_t>(k.hook);
  if (k.kind == kM68AdvisorsIntelligence) {
    int32_t ok = 1;
    const int16_t human = static_cast<int16_t>(m68_game_reads.read16(gg::g_humanPlayer.base(), &ok));
    r.nation = ok != 0 ? human : -1;
  } else {
    r.nation = static_cast<int16_t>(m68_game_reads.call_arg16(*e, 0));
  }
  r.valid = r.nation >= 0 && r.nation <= 7 ? 1 : 0;
  r.start_window = static_cast<int16_t>(m68_game_reads.active_window());
  // What was on the screen stays until the first page is ready.
  if (backdrop != nullptr && backdrop->pixels != nullptr) {
    m68_report_restore(&m->state.shown[f.depth], backdrop);
    r.shown_flag = 1;
  }
}

void adv_pop(M68AdvisorsModule* m, const CallEvent* e) {
  M68AdvisorsFollow& f = m->follow;
  if (m68_report_pop(f, e->hook) == 0) return;
  if (e->hook == kHookShowNestedQorDossier && e->return_address == kAdvRetNestedDossier && f.depth == 1 &&
      f.levels[0].kind == kM68AdvisorsIntelligence)
    f.levels[0].dossier_returned = 1;
  adv_clear_level(&adv_level(m));
  m68_report_end(f);
}

// The casualty page's frame in the human player's colour, around its rows.
bool adv_casualty_frame(M68AdvisorsModule* m) {
  int32_t ok = 1;
  const int16_t human = static_cast<int16_t>(m68_game_reads.read16(gg::g_humanPlayer.base(), &ok));
  if (ok == 0 || human < 0 || human > 7) return false;
  M68Canvas* page = &m->state.page[m->follow.depth];
  const uint8_t colour = m->state.art.primary[human];
  const int32_t rows = adv_level(m).row_count;
  const int16_t tall = static_cast<int16_t>(7 * rows + 4);
  m68_canvas_fill(page, 100, 25, 19, 1, colour);
  m68_canvas_fill(page, 100, static_cast<int16_t>(28 + 7 * rows), 19, 1, colour);
  m68_canvas_fill(page, 100, 25, 1, tall, colour);
  m68_canvas_fill(page, 118, 25, 1, tall, colour);
  return true;
}

void adv_show_page(M68AdvisorsModule* m, const CallEvent* e) {
  M68AdvisorsReport& r = adv_level(m);
  if (r.kind == kM68AdvisorsCasualties && !adv_casualty_frame(m)) {
    r.valid = 0;
    return;
  }
  m68_report_restore(&m->state.shown[m->follow.depth], &m->state.page[m->follow.depth]);
  r.shown_flag = r.valid;
  r.page_open = r.input_sent = 0;
  // The intelligence list waits for a nation in a loop of its own, not in the report's wait.
  if (r.kind == kM68AdvisorsIntelligence && e->return_address == kAdvRetIntelligenceShow) r.awaiting_input = 1;
}

int16_t adv_word(const GameGlobal& g, int32_t* ok) {
  int32_t read = 1;
  const int16_t v = static_cast<int16_t>(m68_game_reads.read16(g.base(), &read));
  if (read == 0) *ok = 0;
  return v;
}

void adv_follow(M68AdvisorsModule* m, const CallEvent* e) {
  static constexpr uint32_t kCitySites[] = {0x10180D25, 0x10181E35, 0x1018214D};
  static constexpr uint32_t kShowSites[] = {0x101803BE, 0x101809A2, 0x10180CFA, 0x1018163E, 0x10181E0A, 0x10182122};
  static constexpr uint32_t kWaitSites[] = {0x101803C6, 0x101809AA, 0x10180D02, 0x10181E12, 0x1018212A};
  M68AdvisorsReport& r = adv_level(m);
  const bool entry = e->phase == 1;
  switch (e->hook) {
    case kHookDrawCasualtyReport:
      if (entry) r.kind = kM68AdvisorsCasualties;
      return;
    case kHookDrawReportHeader:
      if (entry) m68_advisors_restart_page(m);
      return;
    case kHookGetIndCString:
      if (entry && adv_in_report_code(e)) {
        r.name_list = static_cast<int16_t>(m68_game_reads.call_arg16(*e, 0));
        r.name_index = static_cast<int16_t>(m68_game_reads.call_arg16(*e, 1));
      }
      return;
    case kHookClampInt:
      if (!entry && e->return_address == kAdvRetBulbStep) r.bulb_step = static_cast<int16_t>(m68_game_reads.reg_ax());
      return;
    case kHookProcessCity:
      if (!entry && adv_returns_to(e, kCitySites, 3) &&
          m68_advisors_read_city(m, static_cast<int16_t>(m68_game_reads.call_arg16(*e, 0))) == 0)
        r.valid = 0;
      return;
    case kHookCopyPortToWindow:
      if (!entry && adv_returns_to(e, kShowSites, 6) && m68_game_reads.call_arg32(*e, 0) == gg::g_reportPort.base())
        adv_show_page(m, e);
      return;
    case kHookWaitForKeyOrClick:
      if (!adv_returns_to(e, kWaitSites, 5)) return;
      r.awaiting_input = 0;
      r.in_wait = entry ? 1 : 0;
      if (entry) r.input_sent = 0;
      return;
    case kHookFlushInputEvents:
      if (!entry && e->return_address == kAdvRetFlushInWait && r.in_wait != 0) r.awaiting_input = 1;
      return;
    default:
      if (entry && r.page_open != 0 && adv_in_report_code(e)) m68_advisors_draw_call(m, e);
      return;
  }
}

}  // namespace

int32_t m68_advisors_init(M68Edition*, void* context, const EditionSource* source) {
  M68AdvisorsModule* module = static_cast<M68AdvisorsModule*>(context);
  if (module == nullptr) return 0;
  M68AdvisorsState& s = module->state;
  std::memset(&s, 0, sizeof s);
  if (m68_report_canvases_make(&s.art, s.page, s.shown, source) == 0) {
    m68_advisors_release(module);
    return 0;
  }
  m68_advisors_reset(module);
  return 1;
}

void m68_advisors_release(void* context) {
  M68AdvisorsModule* module = static_cast<M68AdvisorsModule*>(context);
  if (module == nullptr) return;
  M68AdvisorsState& s = module->state;
  m68_report_canvases_free(s.page, s.shown);
  std::memset(&s, 0, sizeof s);
}

void m68_advisors_reset(void* context) {
  M68AdvisorsModule* module = static_cast<M68AdvisorsModule*>(context);
  if (module == nullptr) return;
  std::memset(&module->follow, 0, sizeof module->follow);
  adv_clear_level(&module->follow.levels[0]);
  adv_clear_level(&module->follow.levels[1]);
}

void m68_advisors_restart_page(M68AdvisorsModule* module) {
  if (module == nullptr) return;
  M68AdvisorsReport& r = adv_level(module);
  M68Canvas* page = &module->state.page[module->follow.depth];
  r.page_open = 1;
  r.in_wait = r.awaiting_input = r.input_sent = r.row_phase = r.row_count = 0;
  r.nation_rows = 0;
  const AdvKind* k = adv_of_kind(r.kind);
  const char* title = k != nullptr ? m68_source_program_string(module->state.art.source, 84, k->title, nullptr) : nullptr;
  const M68Font* font = m68_source_font(module->state.art.source, 1);
  if (title == nullptr || font == nullptr) {
    r.valid = 0;
    return;
  }
  m68_canvas_set_palette(page, module->state.art.sp256->palette);
  m68_canvas_fill(page, 0, 0, kM68ScreenWidth, kM68ScreenHeight, static_cast<uint8_t>(k->background));
  const int32_t length = static_cast<int32_t>(std::strlen(title));
  const int32_t width = m68_text_width(module->state.art.edition, font, title, length);
  const int32_t x = 160 - width / 2;
  m68_canvas_draw_text(page, font, static_cast<int16_t>(x), 2, title, length, 15, 0, 0);
  r.pen_x = x + width;
  r.pen_y = 2;
}

int32_t m68_advisors_read_city(M68AdvisorsModule* module, int32_t city) {
  if (module == nullptr || city < 0 || city > 127) return 0;
  M68AdvisorsReport& r = adv_level(module);
  uint8_t* rec = r.city_record;
  const FarPtr at = gg::g_cities.base() + static_cast<uint32_t>(28 * city);
  if (m68_game_reads.read_block(at, rec, 28) != 28) return 0;
  r.city = city;
  r.size = rec[7];
  r.specialist_kinds = static_cast<uint16_t>(rec[20] | rec[21] << 8);
  r.improvements = static_cast<uint32_t>(rec[0]) | static_cast<uint32_t>(rec[1]) << 8 |
                   static_cast<uint32_t>(rec[2]) << 16 | static_cast<uint32_t>(rec[3]) << 24;
  if (rec[6] == 255 || rec[11] > 7 || r.size < 1 || r.size > 127) return 0;
  char name[32];
  const FarPtr name_at = gg::g_cityNames.base() + static_cast<uint32_t>(32 * rec[22]);
  if (m68_game_reads.read_block(name_at, name, 32) != 32 || std::memchr(name, 0, 32) == nullptr) return 0;
  pres_text_to_ascii(name, static_cast<int32_t>(std::strlen(name)), r.city_name, sizeof r.city_name);
  int32_t ok = 1;
  const int16_t current = adv_word(gg::g_currentCity, &ok);
  r.specialists = adv_word(gg::g_citySpecialistCount, &ok);
  r.happy = adv_word(gg::g_cityHappyCount, &ok);
  r.unhappy = adv_word(gg::g_cityUnhappyCount, &ok);
  r.unhappy_marked = adv_word(gg::g_unhappyOverflow, &ok);
  r.luxury = adv_word(gg::g_cityLuxury, &ok);
  r.tax = adv_word(gg::g_cityTax, &ok);
  r.science = adv_word(gg::g_cityScience, &ok);
  if (ok == 0 || current != city) return 0;
  // The attitude page draws every citizen: its figures must add up.
  if (r.kind == kM68AdvisorsAttitude &&
      (r.specialists < 0 || r.specialists > r.size || r.happy < 0 || r.unhappy < 0 ||
       r.happy + r.unhappy > r.size - r.specialists))
    return 0;
  return 1;
}

int32_t m68_advisors_update(void* context, uint64_t now) {
  M68AdvisorsModule* module = static_cast<M68AdvisorsModule*>(context);
  if (module == nullptr || module->state.art.edition == nullptr) return m68_advisors_canvas(module) != nullptr ? 1 : 0;
  M68AdvisorsReport& r = adv_level(module);
  if (r.fade_state == 0) return m68_advisors_canvas(module) != nullptr ? 1 : 0;
  M68Canvas* shown = &module->state.shown[module->follow.depth];
  if (adv_own_kind(module) && m68_advisors_canvas(module) != nullptr && (r.in_wait != 0 || r.fade_state == 3)) {
    const int32_t done = m68_report_fade(module->state.art.edition, shown, r.saved_palette, r.fade_start, now);
    if (r.fade_state == 1 && done != 0) r.fade_state = 2;
    return m68_advisors_canvas(module) != nullptr ? 1 : 0;
  }
  r.input_sent = r.leave_clicked = r.fade_state = 0;
  m68_canvas_set_palette(shown, r.saved_palette);
  return m68_advisors_canvas(module) != nullptr ? 1 : 0;
}

M68Canvas* m68_advisors_canvas(void* context) {
  M68AdvisorsModule* module = static_cast<M68AdvisorsModule*>(context);
  if (module == nullptr) return nullptr;
  const M68AdvisorsFollow& f = module->follow;
  const M68AdvisorsReport& r = f.levels[f.depth];
  if (f.active == 0 || f.overflow != 0 || r.valid == 0 || r.shown_flag == 0) return nullptr;
  const uint16_t active = m68_game_reads.active_window();
  const uint16_t report = static_cast<uint16_t>(r.report_window);
  const bool showing = report != 0 ? m68_window_is_active(report) != 0
                                   : active == static_cast<uint16_t>(r.start_window);
  return showing ? &module->state.shown[f.depth] : nullptr;
}

void m68_advisors_on_message(void* context, const WindowEvent* event) {
  M68AdvisorsModule* module = static_cast<M68AdvisorsModule*>(context);
  if (module == nullptr || event == nullptr) return;
  M68AdvisorsFollow& f = module->follow;
  if (f.active == 0 || f.overflow != 0) return;
  M68AdvisorsReport& r = adv_level(module);
  if (event->kind == kWinEvDialogCreated && event->create.template_id == kAdvReportTemplate && r.report_window == 0) {
    r.report_window = static_cast<int16_t>(event->handle);
  } else if (event->kind == kWinEvDestroyed && event->handle != 0 &&
             event->handle == static_cast<uint16_t>(r.report_window)) {
    r.fade_state = r.awaiting_input = r.shown_flag = 0;
    r.report_window = r.start_window = 0;
  }
}

void m68_advisors_on_call(void* context, const CallEvent* event, M68Canvas* backdrop) {
  M68AdvisorsModule* module = static_cast<M68AdvisorsModule*>(context);
  if (module == nullptr || event == nullptr || module->state.art.edition == nullptr) return;
  if (const AdvKind* k = adv_starting(event->hook)) {
    if (event->phase == 1) {
      adv_push(module, event, *k, backdrop);
    } else {
      adv_pop(module, event);
    }
    return;
  }
  const M68AdvisorsFollow& f = module->follow;
  if (f.active == 0 || f.overflow != 0 || adv_level(module).valid == 0) return;
  adv_follow(module, event);
}

int32_t m68_advisors_wants_input(const void* context, const InputEvent* event) {
  const M68AdvisorsModule* module = static_cast<const M68AdvisorsModule*>(context);
  if (module == nullptr || event == nullptr) return 0;
  return m68_report_wants(module->follow.keys_down, module->follow.buttons, event);
}

int32_t m68_advisors_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity) {
  M68AdvisorsModule* module = static_cast<M68AdvisorsModule*>(context);
  if (module == nullptr || event == nullptr || out == nullptr || module->state.art.edition == nullptr) return 0;
  M68AdvisorsFollow& f = module->follow;
  if (m68_report_release(f.keys_down, &f.buttons, event) != 0) return 0;
  if (event->target != adv_traits(module).screen_kind ||
      m68_screen_host.current_scene(module->state.art.edition) != kM68SceneAdvisors ||
      m68_advisors_canvas(module) == nullptr || m68_report_press(f.keys_down, &f.buttons, event) == 0)
    return 0;
  M68AdvisorsReport& r = adv_level(module);
  if (r.awaiting_input == 0 || r.input_sent != 0 || r.fade_state != 0) return 0;
  int32_t n = 0;
  if (r.kind == kM68AdvisorsIntelligence && r.in_wait == 0) {
    int32_t row = -1;
    if (event->kind == kInputKeyDown && event->vk >= kAdvNationKeyFirst && event->vk < kAdvNationKeyFirst + 7) {
      row = event->vk - kAdvNationKeyFirst;
    } else if (event->kind == kInputLeftDown && event->x >= kAdvButtonX) {
      row = (event->y - 28) / 24;
    }
    if (row >= 0 && row <= 6 && (r.nation_rows >> row & 1) != 0) {
      const uint16_t vk = static_cast<uint16_t>(kAdvNationKeyFirst + row);
      n = m68_make_key(out, capacity, vk, static_cast<uint16_t>(vk - 47), vk);
    } else {
      n = m68_click_window_inset(static_cast<uint16_t>(r.report_window), out, capacity);
      if (n != 0) r.leave_clicked = 1;
    }
  } else if (r.kind == kM68AdvisorsIntelligence && r.dossier_returned != 0) {
    r.leave_clicked = 1;
  } else {
    n = adv_escape(out, capacity);
  }
  if (n != 0) {
    r.input_sent = 1;
    r.awaiting_input = 0;
  }
  return n;
}

int32_t m68_advisors_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68AdvisorsModule* module = static_cast<M68AdvisorsModule*>(context);
  if (module == nullptr || out == nullptr || module->state.art.edition == nullptr) return 0;
  if (!adv_own_kind(module) || m68_screen_host.current_scene(module->state.art.edition) != kM68SceneAdvisors ||
      m68_advisors_canvas(module) == nullptr)
    return 0;
  M68AdvisorsReport& r = adv_level(module);
  if (r.kind != kM68AdvisorsIntelligence || r.leave_clicked == 0 || r.in_wait == 0 || r.awaiting_input == 0 ||
      r.input_sent != 0)
    return 0;
  // After a dossier the Amiga fades the list out before it leaves; the Atari ST has no fades.
  if (adv_traits(module).fades != 0 && r.dossier_returned != 0) {
    if (r.fade_state == 0) {
      r.fade_state = 1;
      r.fade_start = m68_screen_host.clock_now(module->state.art.edition);
      std::memcpy(r.saved_palette, module->state.shown[module->follow.depth].palette, sizeof r.saved_palette);
      return 0;
    }
    if (r.fade_state != 2) return 0;
  }
  const int32_t n = adv_escape(out, capacity);
  if (n == 0) return 0;
  r.input_sent = 1;
  r.awaiting_input = r.leave_clicked = 0;
  if (r.fade_state != 0) r.fade_state = 3;
  return n;
}

// ---- the advisors' reports' screen, scene 12

// Brought up by the game's ShowScienceReport, ShowMilitaryReport, ShowTradeReport,
// ShowAttitudeAdvisor, ShowCityStatus, ShowIntelligenceAdvisor, ShowQorDossier,
// ShowNestedQorDossier.
constexpr M68Screen kM68AdvisorsScreen = {
    .name = "advisor reports",
    .state_size = sizeof(M68AdvisorsModule),
    .init = m68_advisors_init,
    .release = m68_advisors_release,
    .reset = m68_advisors_reset,
    .update = m68_advisors_update,
    .canvas = m68_advisors_canvas,
    .on_message = m68_advisors_on_message,
    .on_call = m68_advisors_on_call,
    .wants_input = m68_advisors_wants_input,
    .input = m68_advisors_input,
    .idle_input = m68_advisors_poll_input,
};
