// The scene choice of each advance: the phase's own scene, then the modules in their order of
// precedence, the tracked dialogs, the game's menus and the save and load menus, and whether the
// chosen picture fits the game's active window.
#include <cstring>

#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_menu_list.h"
#include "m68/core/m68_transitions.h"
#include "zoom/zoom_routines.h"

namespace {

// The title, Birth and setup timing below is in microseconds: story time advances in 20 ms ticks
// and the edit caret changes state after each 80 ms.
constexpr uint64_t kTickUs = 20000, kBlinkUs = 80000;
constexpr uint32_t kTitleSite = 0x11E00044;  // RunIntroAndTitleMenu's GR_DialogOpen
constexpr int32_t kMapTargetCursor = 133;

const M68Screen& row(const M68Core* c, int32_t scene) { return m68_screen(c, scene); }
// A scene without an update entry yields 0, which the callers read as "not showing", so a missing
// module drops out of the choice by itself.
int32_t update(M68Edition* e, M68Core* c, int32_t scene, uint64_t t) {
  return row(c, scene).update != nullptr ? row(c, scene).update(c->states[scene], t) : 0;
}
M68Canvas* canvas_of(M68Core* c, int32_t scene) {
  return row(c, scene).canvas != nullptr ? row(c, scene).canvas(c->states[scene]) : nullptr;
}
int32_t flag(M68Core* c, int32_t scene, int32_t (*entry)(const void*)) {
  return entry != nullptr ? entry(c->states[scene]) : 0;
}

// The test comes before the subtraction because both times are unsigned: a start later than the
// present would wrap to a huge count. From 100000 to 170000 gives 3 ticks, the remainder being
// dropped.
uint64_t whole_ticks(uint64_t from, uint64_t to) { return to > from ? (to - from) / kTickUs : 0; }

// The base scene of the phase; 0 with *window_test set when the game window test decides.
int32_t base_scene(M68Edition* e, M68Core* c, uint64_t t, int32_t* window_test) {
  GamePhaseRecord& p = c->phase;
  *window_test = 1;
  // The window test stays set on the paths that return the game scene. The paths that return a
  // picture of the core's own clear it, so a held snapshot cannot replace that picture.
  switch (p.phase) {
    case 1:
    case 2: {
      const M68Screen& intro = row(c, kM68SceneIntro);
      // The intro runs on story time until it is skipped or the game has shown its title. From
      // then on its finished title picture is drawn instead, without further updates.
      if (c->intro_skipped == 0 && p.title_shown == 0) {
        update(e, c, kM68SceneIntro, whole_ticks(p.intro_start, t));
      } else if (intro.draw_title != nullptr) {
        intro.draw_title(c->states[kM68SceneIntro]);
      }
      // A screen without a finished entry reads as unfinished here, so the title menu is not
      // reached through it.
      if (flag(c, kM68SceneIntro, intro.finished) == 0) {
        *window_test = 0;
        return kM68SceneIntro;
      }
      // Between menus the game scene is returned with the window test still set, which lets
      // m68_frame_at turn it into the held pre-play snapshot.
      if (c->show_preplay_snapshot != 0 && p.menu_open == 0) return kM68SceneGame;
      // Only a changed game selection moves the highlight, so one set through m68_list_highlight
      // stays until the game's own selection moves. Selection 2 highlights item 2, while 5 or more
      // gives -1.
      if (p.menu_polled != 0 && p.menu_kind == 1 && p.selection != c->title_seen_selection) {
        c->title_seen_selection = p.selection;
        c->title_highlight = p.selection < 5 ? p.selection : -1;
      }
      if (c->title_drawn == 0 || c->title_drawn_highlight != c->title_highlight) {
        m68_title_draw(canvas_of(c, kM68SceneIntro), &c->title_list, c->title_highlight);
        c->title_drawn_highlight = c->title_highlight;
        c->title_drawn = 1;
      }
      *window_test = 0;
      return kM68SceneTitleMenu;
    }
    case 3:
    case 4: {
      // Another start time means another story, so a skip of the earlier one must not carry over
      // to it.
      if (c->birth_start_known == 0 || c->birth_start_seen != p.birth_start) {
        c->birth_start_known = 1;
        c->birth_start_seen = p.birth_start;
        c->birth_skipped = 0;
      }
      const M68Screen& birth = row(c, kM68SceneBirth);
      // In phase 4 the story gives way once it is skipped, shown or finished. In phase 3 it stays
      // on screen regardless, as long as its update returns non-zero.
      if (update(e, c, kM68SceneBirth, whole_ticks(c->birth_start_seen, t)) != 0 &&
          ((c->birth_skipped == 0 && p.birth_shown == 0 && flag(c, kM68SceneBirth, birth.finished) == 0) ||
           p.phase == 3)) {
        *window_test = 0;
        return kM68SceneBirth;
      }
      if ((p.menu_polled != 0 && p.menu_kind == 2) || (p.text_input_open != 0 && p.selection_seen != 0)) {
        // The blink state goes into a copy, since writing it to the record would lose whether the
        // edit field really has the focus.
        M68SetupBlock block = p.setup;
        // The caret is on in even periods after the last text: 100000 us after it gives period 1,
        // off, and 200000 us gives period 2, on. New text restarts the count, so the caret shows
        // at once.
        const uint64_t periods = t > p.last_text_time ? (t - p.last_text_time) / kBlinkUs : 0;
        const int32_t blink = p.setup.edit_focused != 0 && periods % 2 == 0 ? 1 : 0;
        block.edit_focused = static_cast<uint32_t>(blink);
        // The page is redrawn on entering the scene, on a change of the counter (which
        // m68_list_highlight also raises) or on a blink. The values drawn are noted only after a
        // successful draw.
        if (c->scene != kM68SceneSetup || static_cast<uint32_t>(p.change_counter) != c->setup_drawn_counter ||
            blink != c->setup_drawn_blink) {
          const M68Screen& setup = row(c, kM68SceneSetup);
          if (setup.draw == nullptr || setup.draw(e, c->states[kM68SceneSetup], &block) == 0) {
            // When the page can't be drawn the game's own window has to be seen, so the snapshot
            // that would cover it is dropped as well.
            c->show_preplay_snapshot = 0;
            c->preplay_gone_window = 0;
            return kM68SceneGame;
          }
          c->setup_drawn_counter = static_cast<uint32_t>(p.change_counter);
          c->setup_drawn_blink = blink;
        }
        *window_test = 0;
        return kM68SceneSetup;
      }
      return kM68SceneGame;
    }
    case 7:
      // The hold is set when the briefing closes. Testing it here keeps the page from being drawn
      // again while the game still has the window in its record.
      if (p.briefing_window != 0 && p.key_flushed != 0 && c->briefing_hold == 0) {
        const M68Screen& briefing = row(c, kM68SceneBriefing);
        // The page is drawn on entering the scene and then kept; a failed draw leaves the game's
        // window visible.
        if (c->scene == kM68SceneBriefing ||
            (briefing.draw != nullptr && briefing.draw(e, c->states[kM68SceneBriefing], nullptr) != 0)) {
          *window_test = 0;
          return kM68SceneBriefing;
        }
        c->show_preplay_snapshot = 0;
        c->preplay_gone_window = 0;
      }
      return kM68SceneGame;
    case 5:
      if (update(e, c, kM68SceneCity, t) != 0) {
        *window_test = 0;
        return kM68SceneCity;
      }
      if (p.phase == 5) {
        // After a load from the title menu, both serials must differ from those m68_track_call
        // noted. If just one has changed, the map could still belong to the world before the load,
        // so the game scene is kept and the held picture can stand in.
        if (c->load_hold != 0 && (zoom_routines.zoom_world_serial() == c->load_world_serial ||
                                  zoom_routines.zoom_view_serial() == c->load_view_serial)) {
          return kM68SceneGame;
        }
        if (update(e, c, kM68SceneMap, t) != 0) {
          // The first map picture ends both holds; left set, they would keep a frozen picture
          // eligible over the game.
          c->briefing_hold = 0;
          c->load_hold = 0;
          *window_test = 0;
          return kM68SceneMap;
        }
      }
      return kM68SceneGame;
    default: return kM68SceneGame;
  }
}

// Tells whether a pre-play picture may cover window w. No window at all fits, as do the game's
// dialog, menu and briefing windows and the direct parent of its edit control. An unreadable edit
// control does not fit.
bool fits_window(M68Core* c, uint16_t w) {
  const GamePhaseRecord& p = c->phase;
  if (w == 0 || w == static_cast<uint16_t>(p.dialog148) || w == static_cast<uint16_t>(p.menu_window) ||
      w == static_cast<uint16_t>(p.briefing_window)) {
    return true;
  }
  if (p.edit_handle == 0) return false;
  W16WindowInfo edit{};
  return m68_game_reads.window_info(static_cast<uint16_t>(p.edit_handle), &edit) != 0 && edit.parent == w;
}

}  // namespace

void m68_frame(M68Edition* e, uint64_t core_us) { m68_frame_at(e, m68_clock_ticks(e, core_us)); }

// Chooses the scene in layers, each able to override the one before: phase, held pictures,
// modules, tracked dialogs, dialog replica, the game's menus, then the save and load menus. The
// order of the blocks is therefore the precedence. Only after that are the scene, its window and
// the pointer stored.
void m68_frame_at(M68Edition* e, uint64_t t) {
  M68Core* c = m68_core(e);
  // Taken before any update, so that the comparison at the end can notice a canvas swapped during
  // this advance.
  const M68Canvas* previous = m68_scene_canvas(e, c->scene);
  if (c->source == nullptr) return;
  c->tracked_window_shows_snapshot = 0;
  // The save and load menus have just ended during a load from the title menu: their last picture stays.
  if (c->load_hold != 0 && c->scene == kM68SceneSaves && update(e, c, kM68SceneSaves, t) == 0) {
    // This has to come before the base scene is chosen, because the load hold takes effect only
    // with a valid frozen canvas.
    m68_freeze_canvas(e, m68_scene_canvas(e, kM68SceneSaves), static_cast<uint16_t>(c->phase.dialog148));
  }
  const GamePhaseRecord& p = c->phase;
  int32_t window_test = 0;
  int32_t b = base_scene(e, c, t, &window_test);
  int32_t forced = 0;
  if (window_test != 0 && m68_game_window_shown(e) != 0) {
    b = kM68SceneTrackedWindow;
    forced = 1;
    const int32_t phase = p.phase;
    // Tells whether the held picture is the pre-play snapshot; during a load or briefing hold it
    // is not.
    c->tracked_window_shows_snapshot = c->show_preplay_snapshot != 0 && c->preplay_snapshot_valid != 0 && phase != 0 &&
                                phase != 5 && m68_preplay_window_active(e) != 0 && c->load_hold == 0 &&
                                c->briefing_hold == 0;
  }
  if (p.menu_open != 0 && p.menu_kind == 3) b = kM68SceneGame;

  // The modules, every one asked each time; a later one wins over what stands before it.
  int32_t s = b;
  // The modules whose canvas is stored count as showing only if they also deliver one; a non-zero
  // update with a null canvas leaves the earlier choice standing.
  c->endings_canvas = update(e, c, kM68SceneEndings, t) != 0 ? canvas_of(c, kM68SceneEndings) : nullptr;
  if (c->endings_canvas != nullptr) s = kM68SceneEndings;
  c->world_canvas = update(e, c, kM68SceneWorld, t) != 0 ? canvas_of(c, kM68SceneWorld) : nullptr;
  if (c->world_canvas != nullptr) s = kM68SceneWorld;
  if (update(e, c, kM68SceneSpaceship, t) != 0) s = kM68SceneSpaceship;
  if (update(e, c, kM68ScenePalace, t) != 0) s = kM68ScenePalace;
  c->diplomacy_canvas = update(e, c, kM68SceneDiplomacy, t) != 0 ? canvas_of(c, kM68SceneDiplomacy) : nullptr;
  if (c->diplomacy_canvas != nullptr) s = kM68SceneDiplomacy;
  if (update(e, c, kM68SceneCommonDialogs, t) != 0) s = kM68SceneCommonDialogs;
  if (update(e, c, kM68SceneProduction, t) != 0) s = kM68SceneProduction;
  if (update(e, c, kM68SceneAerial, t) != 0) s = kM68SceneAerial;
  c->advisors_canvas = update(e, c, kM68SceneAdvisors, t) != 0 ? canvas_of(c, kM68SceneAdvisors) : nullptr;
  if (c->advisors_canvas != nullptr) s = kM68SceneAdvisors;
  if (update(e, c, kM68SceneLexicon, t) != 0) s = kM68SceneLexicon;
  // An ending's card is the exception to the order and comes back over all the modules asked after
  // it.
  if (c->endings_canvas != nullptr && flag(c, kM68SceneEndings, row(c, kM68SceneEndings).card_shown) != 0)
    s = kM68SceneEndings;

  int32_t scene = s;
  int32_t taken = -1;
  c->shown_tracked = -1;
  const int32_t k = m68_tracked_window_index(e);
  if (k >= 0) {
    const M68TrackedWindow& r = c->tracked[k];
    const bool title = r.open_site == kTitleSite && r.window == static_cast<uint16_t>(p.dialog148) && (s == kM68SceneIntro || s == kM68SceneTitleMenu);
    // Where the core already draws a city, map or module scene, or the title itself, the snapshot
    // has nothing left to bridge and is released.
    if ((s >= kM68SceneCity && s <= kM68SceneWorld) || title) {
      m68_untrack_window(e, k);
    } else {
      scene = kM68SceneTrackedWindow;
      c->shown_tracked = k;
      forced = 1;
      taken = k;
    }
  }

  const M68Screen& replica = row(c, kM68SceneDialogReplica);
  if (replica.frame_fields != nullptr) {
    // The game window the core shows itself, and what the dialogs' boxes lie over. The window under the
    // pre-play snapshot is the core's too: the set-up dialog between two of its menus keeps the last page.
    const uint16_t active_now = m68_game_reads.active_window();
    uint16_t shown_window = 0;
    if (taken >= 0) {
      shown_window = c->tracked[taken].window;
    } else if (p.phase != 5 && ((scene >= kM68SceneIntro && scene <= kM68SceneSetup) || scene == kM68SceneBriefing) &&
               fits_window(c, active_now)) {
      shown_window = active_now;
    } else if (scene == kM68SceneTrackedWindow && c->tracked_window_shows_snapshot != 0) {
      shown_window = active_now;
    }
    M68Canvas* chosen = m68_scene_canvas(e, scene);
    W16MenuState tracked_menu{};
    if (c->frozen_valid != 0 && m68_game_reads.menu_state(&tracked_menu) != 0 && tracked_menu.owner != 0 &&
        tracked_menu.owner == zoom_routines.zoom_view_map_window())
      chosen = &c->frozen_canvas;
    replica.frame_fields(
        c->states[kM68SceneDialogReplica], shown_window, chosen,
        scene == kM68SceneMap && flag(c, kM68SceneMap, row(c, kM68SceneMap).menu_shown) != 0 ? 1 : 0);
  }
  if (update(e, c, kM68SceneDialogReplica, t) != 0) {
    c->dialog_replica_canvas = canvas_of(c, kM68SceneDialogReplica);
    // The replica replaces a module's scene only with a box open or a tracked dialog in front;
    // otherwise it needs the base scene to be still chosen. Once it stands for the tracked dialog,
    // the snapshot is released.
    if (c->dialog_replica_canvas != nullptr &&
        (scene == b || flag(c, kM68SceneDialogReplica, replica.box_open) != 0 || taken >= 0)) {
      scene = kM68SceneDialogReplica;
      if (taken >= 0) m68_untrack_window(e, taken);
    }
  } else {
    c->dialog_replica_canvas = nullptr;
  }

  W16MenuState menu{};
  // An open game menu needs the game's own picture, except for the single menu owned by the map
  // window while the map scene shows it itself.
  if (m68_game_reads.menu_state(&menu) != 0 && flag(c, kM68SceneDialogReplica, replica.box_open) == 0) {
    const bool map_menu = scene == kM68SceneMap && flag(c, kM68SceneMap, row(c, kM68SceneMap).menu_shown) != 0 &&
                          menu.open_count == 1 && menu.owner != 0 && menu.owner == zoom_routines.zoom_view_map_window();
    if (!map_menu) scene = kM68SceneGame;
  }

  const uint16_t active = m68_game_reads.active_window();
  bool done = false;
  // Asked last, so the save and load menus win even over an open game menu.
  if (update(e, c, kM68SceneSaves, t) != 0 && (c->saves_canvas = canvas_of(c, kM68SceneSaves)) != nullptr) {
    c->scene_call_returned = 0;
    c->scene_end_window = 0;
    c->scene_end_hold = 0;
    scene = kM68SceneSaves;
    c->scene_window = active;
    done = true;
  } else {
    c->saves_canvas = nullptr;
  }
  if (!done) {
    const bool pre_play = (scene >= kM68SceneIntro && scene <= kM68SceneSetup) || scene == kM68SceneBriefing ||
                          scene == kM68SceneTrackedWindow;
    if (scene == kM68SceneGame) {
      c->scene_window = 0;
    } else if (pre_play && forced == 0 && !fits_window(c, active)) {
      scene = kM68SceneGame;
      c->scene_window = 0;
    } else if (scene == kM68SceneTrackedWindow) {
      // With 0 here, no window's closing is mistaken for the end of a core scene by the tracking
      // code.
      c->scene_window = 0;
    } else {
      c->scene_call_returned = 0;
      c->scene_end_hold = 0;
      c->scene_end_window = 0;
      // These scenes supply a fresh picture, so the old snapshot is done with; the title menu
      // counts only once the game's menu is open.
      if (scene == kM68SceneIntro || scene == kM68SceneBirth || scene == kM68SceneSetup || scene == kM68SceneMap ||
          scene == kM68SceneBriefing || (scene == kM68SceneTitleMenu && p.menu_open != 0)) {
        c->show_preplay_snapshot = 0;
        c->preplay_gone_window = 0;
      }
      c->scene_window = active;
    }
  }

  if (scene != c->scene) {
    c->scene = scene;
    c->scene_changed = 1;
  }
  M68Canvas* canvas = m68_scene_canvas(e, scene);
  // The same scene number with another canvas is a change too.
  if (canvas != previous) c->scene_changed = 1;
  if (canvas == nullptr) return;
  const int32_t kind = scene == kM68SceneMap && m68_game_reads.cursor_resource() == kMapTargetCursor
                           ? kM68PointerTarget
                           : kM68PointerNormal;
  int32_t hidden = scene == kM68SceneIntro || scene == kM68SceneBirth || scene == kM68SceneAdvisors ? 1 : 0;
  switch (scene) {
    case kM68SceneMap:
    case kM68SceneCity:
    case kM68SceneAerial:
    case kM68SceneLexicon:
    case kM68ScenePalace:
    case kM68SceneEndings:
    case kM68SceneWorld:
    // For these scenes the module decides; without a hides_pointer entry the pointer stays
    // visible.
    case kM68SceneDialogReplica: hidden = flag(c, scene, row(c, scene).hides_pointer) != 0 ? 1 : 0; break;
    default: break;
  }
  m68_pointer_build(e, &c->pointer, c->source, canvas->palette, kind, hidden);
}
