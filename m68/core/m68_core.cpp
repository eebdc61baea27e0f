// The core's life cycle and its routing: opening the edition and initialising the modules in their
// fixed order, releasing and resetting them, and the order in which window events and named calls
// reach the core's bookkeeping, the phase tracker and the modules.
#include "m68/core/m68_core.h"

#include <cstdio>
#include <cstring>

#include "host/host_api.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_phase.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

// The modules in the order m68_init initialises them (and m68_release releases them); the save
// and load menus come last.
constexpr int32_t kInitOrder[] = {kM68SceneIntro, kM68SceneBirth, kM68SceneSetup, kM68SceneMap, kM68SceneCity,
                                  kM68SceneCommonDialogs, kM68SceneProduction, kM68SceneAerial, kM68SceneLexicon,
                                  kM68SceneAdvisors, kM68SceneSpaceship, kM68ScenePalace, kM68SceneDiplomacy,
                                  kM68SceneEndings, kM68SceneWorld, kM68SceneDialogReplica, kM68SceneSaves};
// The modules that follow window events, in their order.
constexpr int32_t kMessageOrder[] = {kM68SceneMap, kM68SceneCity, kM68SceneCommonDialogs, kM68SceneProduction,
                                     kM68SceneAerial, kM68SceneLexicon, kM68SceneAdvisors, kM68SceneSpaceship,
                                     kM68ScenePalace, kM68SceneDiplomacy, kM68SceneEndings, kM68SceneWorld,
                                     kM68SceneDialogReplica};
constexpr uint32_t kProcessCityScreenMode = 1;
constexpr uint16_t kTitleFont = 1;
constexpr int32_t kTitleTextBlock = 113, kTitleTextOffset = 10178;

const M68Screen& row(const M68Core* c, int32_t scene) { return m68_screen(c, scene); }

void start_values(M68Edition* e, M68Core* c) {
  c->made = 1;
  c->scenes = &kM68Scenes;
  std::snprintf(c->status_text, sizeof c->status_text, "The %s files have not been located.", e->traits->title);
  c->shown_tracked = -1;
  for (int32_t& slot : c->track_slot) slot = -1;
  m68_phase_reset(&c->phase);
  m68_input_reset(e);  // no choice scheduled before the first reset
  m68_pointer_reset(e, &c->pointer);
  c->scene_changed = 1;
  c->title_seen_selection = -2;
  c->title_drawn_highlight = -2;
  c->setup_drawn_blink = -1;
}

void drop_tracked(M68Core* c) {
  for (M68TrackedWindow& t : c->tracked) {
    m68_canvas_free(&t.snapshot);
    t = M68TrackedWindow{};
  }
  c->track_depth = 0;
  c->shown_tracked = -1;
  for (int32_t& slot : c->track_slot) slot = -1;
}

// A module sees the event at presentation time.
WindowEvent presentation_copy(M68Edition* e, const WindowEvent& event) {
  WindowEvent copy = event;
  copy.virtual_us = m68_clock_ticks(e, event.virtual_us);
  return copy;
}
CallEvent presentation_copy(M68Edition* e, const CallEvent& event) {
  CallEvent copy = event;
  copy.virtual_us = m68_clock_ticks(e, event.virtual_us);
  return copy;
}

void forget_map_view(M68Core* c) {
  if (row(c, kM68SceneMap).forget_view != nullptr) row(c, kM68SceneMap).forget_view(c->states[kM68SceneMap]);
}

int32_t module_active(M68Edition* e, M68Core* c, int32_t scene, uint64_t t) {
  return row(c, scene).update != nullptr && row(c, scene).update(c->states[scene], t) != 0;
}

}  // namespace

M68ScreenHost m68_screen_host{pres_active_kind, m68_clock_now,
                              [](const M68Edition* e) { return m68_current_scene(m68_edition(e->traits->edition)); }};

const M68Screen& m68_screen(const M68Core* core, int32_t scene) {
  static constexpr M68Screen kNoScreen{};
  const M68Screen* screen = core->scenes->rows[scene];
  return screen != nullptr ? *screen : kNoScreen;
}

M68Core* m68_core(M68Edition* edition) {
  M68Core* c = edition->core;
  if (c->made == 0) start_values(edition, c);
  return c;
}

int32_t m68_init(M68Edition* e, M68ReadRoutine read, void* context) {
  M68Core* c = m68_core(e);
  m68_release(e);
  c->source = m68_source_open(e, read, context, c->status_text, sizeof c->status_text);
  if (c->source == nullptr) return 0;
  if (e->traits->published_palette_only != 0) m68_st_publish_palette(e, c->source);
  uint32_t title_length = 0;
  const char* title = m68_source_program_string(c->source, kTitleTextBlock, kTitleTextOffset, &title_length);
  const char* failed = nullptr;
  for (int32_t scene : kInitOrder) {
    const M68Screen& r = row(c, scene);
    if (r.init != nullptr) {
      void* state = r.state_size != 0 ? host_calloc(r.state_size) : nullptr;
      if (r.init(e, state, c->source) == 0) {
        host_free(state);
        failed = r.name;
        break;
      }
      c->states[scene] = state;
    }
    c->initialised[scene] = 1;
  }
  if (failed == nullptr && m68_canvas_create(e, &c->briefing_canvas, 320, 200) == 0) failed = "briefing canvas";
  if (failed == nullptr &&
      m68_title_init(e, &c->title_list, m68_source_font(c->source, kTitleFont), title,
                     static_cast<int32_t>(title_length), 100, 140) == 0) {
    failed = "title menu";
  }
  if (failed != nullptr) {
    std::snprintf(c->status_text, sizeof c->status_text,
                  "Cannot initialize the %s %s. Scene resources may be incomplete or memory unavailable.",
                  e->traits->title, failed);
    m68_release(e);
    return 0;
  }
  c->status_text[0] = 0;
  return 1;
}

void m68_release(M68Edition* e) {
  M68Core* c = m68_core(e);
  drop_tracked(c);
  c->advisors_canvas = c->diplomacy_canvas = c->endings_canvas = nullptr;
  c->world_canvas = c->dialog_replica_canvas = c->saves_canvas = nullptr;
  for (int32_t scene : kInitOrder) {
    const M68Screen& r = row(c, scene);
    void* state = c->states[scene];
    if (r.release != nullptr && (state != nullptr || r.state_size == 0)) r.release(state);
    host_free(state);
    c->states[scene] = nullptr;
    c->initialised[scene] = 0;
  }
  m68_canvas_free(&c->briefing_canvas);
  m68_canvas_free(&c->frozen_canvas);
  m68_canvas_free(&c->preplay_snapshot);
  c->title_list = M68MenuList{};
  c->frozen_valid = c->load_hold = c->briefing_hold = c->scene_end_hold = 0;
  c->show_preplay_snapshot = c->scene_call_returned = c->frozen_full_screen = 0;
  c->tracked_window_shows_snapshot = c->preplay_snapshot_valid = c->map_open_depth = 0;
  c->preplay_gone_window = c->preplay_window = c->list_dialog_owner = c->list_dialog = 0;
  if (e->traits->published_palette_only != 0) m68_st_publish_palette(e, nullptr);
  m68_source_close(c->source);
  c->source = nullptr;
}

void m68_reset(M68Edition* e) {
  M68Core* c = m68_core(e);
  drop_tracked(c);
  m68_phase_reset(&c->phase);
  m68_input_reset(e);
  if (row(c, kM68SceneMap).reset != nullptr) row(c, kM68SceneMap).reset(c->states[kM68SceneMap]);
  forget_map_view(c);
  // The city screen's reset also drops its composed screen, so that its next update composes anew.
  for (int32_t scene : {kM68SceneCity, kM68SceneCommonDialogs, kM68SceneProduction, kM68SceneAerial, kM68SceneLexicon,
                        kM68SceneAdvisors, kM68SceneSpaceship, kM68ScenePalace, kM68SceneDiplomacy, kM68SceneEndings,
                        kM68SceneWorld, kM68SceneDialogReplica, kM68SceneSaves}) {
    if (row(c, scene).reset != nullptr) row(c, scene).reset(c->states[scene]);
    if (scene == kM68SceneDiplomacy) c->diplomacy_canvas = nullptr;
  }
  c->endings_canvas = c->world_canvas = c->dialog_replica_canvas = c->saves_canvas = c->advisors_canvas = nullptr;
  m68_pointer_reset(e, &c->pointer);
  if (row(c, kM68SceneIntro).reset != nullptr) row(c, kM68SceneIntro).reset(c->states[kM68SceneIntro]);
  if (row(c, kM68SceneBirth).reset != nullptr) row(c, kM68SceneBirth).reset(c->states[kM68SceneBirth]);
  c->scene = kM68SceneGame;
  c->pending_damage = Rect{0, 0, 0, 0};
  c->title_highlight = 0;
  c->birth_skipped = c->intro_skipped = 0;
  c->frozen_valid = c->load_hold = c->briefing_hold = c->scene_end_hold = c->show_preplay_snapshot = 0;
  c->scene_call_returned = c->frozen_full_screen = c->tracked_window_shows_snapshot = c->preplay_snapshot_valid = 0;
  c->map_open_depth = 0;
  c->preplay_gone_window = c->preplay_window = c->scene_end_window = c->scene_window = c->frozen_window = 0;
  c->list_dialog_owner = c->list_dialog = 0;
  c->load_world_serial = c->load_view_serial = 0;
  c->title_seen_selection = -2;
  c->title_drawn = 0;
  c->title_drawn_highlight = -2;
  c->setup_drawn_blink = -1;
  c->setup_drawn_counter = 0;
  c->birth_start_seen = 0;
  c->birth_start_known = 0;
  c->scene_changed = 1;
}

void m68_on_message(M68Edition* e, const WindowEvent* event) {
  if (event == nullptr) return;
  M68Core* c = m68_core(e);
  const WindowEvent copy = presentation_copy(e, *event);
  const int32_t phase_before = c->phase.phase;
  m68_track_window_event(e, &copy);
  m68_phase_on_message(&c->phase, &copy);
  for (int32_t scene : kMessageOrder) {
    if (row(c, scene).on_message != nullptr) row(c, scene).on_message(c->states[scene], &copy);
  }
  if (phase_before != 5 && c->phase.phase == 5) forget_map_view(c);
  m68_track_window_event_after(e, &copy);
}

void m68_on_call(M68Edition* e, const CallEvent* event) {
  if (event == nullptr) return;
  M68Core* c = m68_core(e);
  const CallEvent copy = presentation_copy(e, *event);
  const uint64_t t = copy.virtual_us;
  const int32_t phase_before = c->phase.phase;
  const int32_t title_load = m68_call_is(&copy, kHookLoadGameFromFileDialog, kM68RetIntroMovieCallback0807);
  const int32_t entry = copy.phase == 1;
  if (copy.hook == kHookWdwMapOpen && copy.return_address == kM68RetWinMain0210) {
    if (entry) {
      ++c->map_open_depth;
    } else if (c->map_open_depth > 0) {
      --c->map_open_depth;
    }
  }
  if (entry) {
    const int32_t city_screen =
        copy.hook == kHookProcessCity &&
        (m68_game_reads.call_arg16(copy, 1) == kProcessCityScreenMode || c->scene == kM68SceneCity);
    if (m68_is_scene_call(copy.hook) != 0 || title_load != 0 || city_screen != 0) {
      const int32_t was_city = c->scene == kM68SceneCity;
      m68_frame_at(e, t);
      m68_freeze_canvas(e, m68_scene_canvas(e, c->scene), m68_game_reads.active_window());
      if (copy.hook == kHookProcessCity && was_city) c->scene_end_hold = c->frozen_valid;
    }
  }
  m68_track_call(e, &copy, title_load);

  // Backdrops: the shown scene's canvas, but the audience's text dialog stands on the map alone and
  // a city's name prompt on the city screen, else the map.
  M68Canvas* a = m68_scene_canvas(e, c->scene);
  M68Canvas* b = a;
  if (entry && copy.hook == kHookShowTextDialog && copy.return_address == kM68RetRequestLeaderAudience21EF) {
    a = c->phase.phase == 5 && module_active(e, c, kM68SceneMap, t)
            ? row(c, kM68SceneMap).canvas != nullptr ? row(c, kM68SceneMap).canvas(c->states[kM68SceneMap]) : nullptr
            : nullptr;
  }
  if (entry && copy.hook == kHookPromptCityName && c->phase.phase == 5) {
    if (module_active(e, c, kM68SceneCity, t)) {
      b = row(c, kM68SceneCity).canvas != nullptr ? row(c, kM68SceneCity).canvas(c->states[kM68SceneCity]) : nullptr;
    } else if (module_active(e, c, kM68SceneMap, t)) {
      b = row(c, kM68SceneMap).canvas != nullptr ? row(c, kM68SceneMap).canvas(c->states[kM68SceneMap]) : nullptr;
    }
  }
  if (row(c, kM68SceneBirth).on_call != nullptr)
    row(c, kM68SceneBirth).on_call(c->states[kM68SceneBirth], &copy, nullptr);
  struct Step {
    int32_t scene;
    M68Canvas* backdrop;
  };
  const Step before[] = {{8, b}, {9, b}, {10, nullptr}, {11, b}, {12, b}, {13, nullptr}, {14, nullptr},
                         {15, a}, {16, b}, {17, b}, {18, b}, {19, nullptr}};
  for (const Step& s : before) {
    if (row(c, s.scene).on_call != nullptr) row(c, s.scene).on_call(c->states[s.scene], &copy, s.backdrop);
  }
  m68_phase_on_call(&c->phase, &copy);
  if (row(c, kM68SceneMap).on_call != nullptr) row(c, kM68SceneMap).on_call(c->states[kM68SceneMap], &copy, nullptr);
  if (row(c, kM68SceneCity).on_call != nullptr) row(c, kM68SceneCity).on_call(c->states[kM68SceneCity], &copy, nullptr);

  if (!entry && title_load != 0 && m68_game_reads.reg_ax() == 0xFFFF) c->load_hold = 0;
  if (phase_before != 5 && c->phase.phase == 5) forget_map_view(c);
  const int32_t k = m68_tracked_window_index(e);
  if (k >= 0 && m68_call_ends_tracking(e, &copy) != 0) m68_settle_tracked_window(e, k, t);
}

M68Canvas* m68_scene_canvas(M68Edition* e, int32_t scene) {
  M68Core* c = m68_core(e);
  if (scene < kM68SceneIntro || scene > kM68SceneTrackedWindow) return nullptr;
  M68Canvas* canvas = nullptr;
  switch (scene) {
    case kM68SceneTitleMenu:
      canvas =
          row(c, kM68SceneIntro).canvas != nullptr ? row(c, kM68SceneIntro).canvas(c->states[kM68SceneIntro]) : nullptr;
      break;
    case kM68SceneBriefing: canvas = &c->briefing_canvas; break;
    case kM68SceneAdvisors: canvas = c->advisors_canvas; break;
    case kM68SceneDiplomacy: canvas = c->diplomacy_canvas; break;
    case kM68SceneEndings: canvas = c->endings_canvas; break;
    case kM68SceneWorld: canvas = c->world_canvas; break;
    case kM68SceneDialogReplica: canvas = c->dialog_replica_canvas; break;
    case kM68SceneSaves: canvas = c->saves_canvas; break;
    case kM68SceneTrackedWindow:
      if (c->shown_tracked >= 0) {
        canvas = &c->tracked[c->shown_tracked].snapshot;
      } else if (c->tracked_window_shows_snapshot != 0) {
        canvas = c->preplay_snapshot_valid != 0 ? &c->preplay_snapshot : nullptr;
      } else {
        canvas = c->frozen_valid != 0 ? &c->frozen_canvas : nullptr;
      }
      break;
    default: canvas = row(c, scene).canvas != nullptr ? row(c, scene).canvas(c->states[scene]) : nullptr; break;
  }
  if (canvas != nullptr && (scene <= kM68SceneSetup || scene == kM68SceneBriefing || scene == kM68SceneTrackedWindow))
    canvas->full_screen = m68_canvas_full_screen(e, canvas);
  return canvas;
}

// The game screens whose opening call chooses the scene at once, the shown one's picture frozen on
// entry. Any game dialog counts, through the Dialog row's call.
constexpr uint16_t kM68ScreensOverFrozenScene[] = {
    kGameScreenAboutBox, kGameScreenScienceReport, kGameScreenMilitaryReport, kGameScreenTradeReport,
    kGameScreenIntelligenceAdvisor, kGameScreenDossier, kGameScreenNestedDossier, kGameScreenAttitudeAdvisor,
    kGameScreenCityStatus, kGameScreenLexiconEntry, kGameScreenQorvaniaScore, kGameScreenLexiconSection,
    kGameScreenHallOfFame, kGameScreenRatingRanking, kGameScreenTopFiveCities, kGameScreenDialog,
    kGameScreenTextNote, kGameScreenCityName, kGameScreenTextEntry, kGameScreenCustomizeWorld,
    kGameScreenNewspaper, kGameScreenLeaderAudience, kGameScreenProduction, kGameScreenResearch,
    kGameScreenReplay, kGameScreenConquerorEnding, kGameScreenWorldMap, kGameScreenPowerGraph,
    kGameScreenWondersOfTheWorld, kGameScreenHistorianReport, kGameScreenDemographics, kGameScreenUnitStack,
    kGameScreenSpaceshipArrival, kGameScreenQorvaniaDestroyed, kGameScreenTextDialog, kGameScreenMenu,
};

int32_t m68_is_scene_call(uint16_t hook) {
  for (const uint16_t screen : kM68ScreensOverFrozenScene)
    if (game_screen_opening_hook(screen) == hook) return 1;
  return 0;
}
