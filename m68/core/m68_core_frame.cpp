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

constexpr uint64_t kTickUs = 20000, kBlinkUs = 80000;
constexpr uint32_t kTitleSite = 0x11E00044;  // RunIntroAndTitleMenu's GR_DialogOpen
constexpr int32_t kMapTargetCursor = 133;

const M68Screen& row(const M68Core* c, int32_t scene) { return m68_screen(c, scene); }
int32_t update(M68Edition* e, M68Core* c, int32_t scene, uint64_t t) {
  return row(c, scene).update != nullptr ? row(c, scene).update(e, c->states[scene], t) : 0;
}
M68Canvas* canvas_of(M68Core* c, int32_t scene) {
  return row(c, scene).canvas != nullptr ? row(c, scene).canvas(c->states[scene]) : nullptr;
}
int32_t flag(M68Core* c, int32_t scene, int32_t (*entry)(void*)) {
  return entry != nullptr ? entry(c->states[scene]) : 0;
}

uint64_t whole_ticks(uint64_t from, uint64_t to) { return to > from ? (to - from) / kTickUs : 0; }

// The base scene of the phase; 0 with *window_test set when the game window test decides.
int32_t base_scene(M68Edition* e, M68Core* c, uint64_t t, int32_t* window_test) {
  GamePhaseRecord& p = c->phase;
  *window_test = 1;
  switch (p.phase) {
    case 1:
    case 2: {
      const M68Screen& intro = row(c, 1);
      if (c->intro_skipped == 0 && p.title_shown == 0) {
        update(e, c, 1, whole_ticks(p.intro_start, t));
      } else if (intro.draw_title != nullptr) {
        intro.draw_title(e, c->states[1]);
      }
      if (flag(c, 1, intro.finished) == 0) {
        *window_test = 0;
        return 1;
      }
      if (c->show_preplay_snapshot != 0 && p.menu_open == 0) return 0;
      if (p.menu_polled != 0 && p.menu_kind == 1 && p.selection != c->title_seen_selection) {
        c->title_seen_selection = p.selection;
        c->title_highlight = p.selection < 5 ? p.selection : -1;
      }
      if (c->title_drawn == 0 || c->title_drawn_highlight != c->title_highlight) {
        m68_title_draw(canvas_of(c, 1), &c->title_list, c->title_highlight);
        c->title_drawn_highlight = c->title_highlight;
        c->title_drawn = 1;
      }
      *window_test = 0;
      return 2;
    }
    case 3:
    case 4: {
      if (c->birth_start_known == 0 || c->birth_start_seen != p.birth_start) {
        c->birth_start_known = 1;
        c->birth_start_seen = p.birth_start;
        c->birth_skipped = 0;
      }
      const M68Screen& birth = row(c, 3);
      if (update(e, c, 3, whole_ticks(c->birth_start_seen, t)) != 0 &&
          ((c->birth_skipped == 0 && p.birth_shown == 0 && flag(c, 3, birth.finished) == 0) || p.phase == 3)) {
        *window_test = 0;
        return 3;
      }
      if ((p.menu_polled != 0 && p.menu_kind == 2) || (p.text_input_open != 0 && p.selection_seen != 0)) {
        M68SetupBlock block = p.setup;
        const uint64_t periods = t > p.last_text_time ? (t - p.last_text_time) / kBlinkUs : 0;
        const int32_t blink = p.setup.edit_focused != 0 && periods % 2 == 0 ? 1 : 0;
        block.edit_focused = static_cast<uint32_t>(blink);
        if (c->scene != 4 || static_cast<uint32_t>(p.change_counter) != c->setup_drawn_counter ||
            blink != c->setup_drawn_blink) {
          const M68Screen& setup = row(c, 4);
          if (setup.draw == nullptr || setup.draw(e, c->states[4], &block) == 0) {
            c->show_preplay_snapshot = 0;
            c->preplay_gone_window = 0;
            return 0;
          }
          c->setup_drawn_counter = static_cast<uint32_t>(p.change_counter);
          c->setup_drawn_blink = blink;
        }
        *window_test = 0;
        return 4;
      }
      return 0;
    }
    case 7:
      if (p.briefing_window != 0 && p.key_flushed != 0 && c->briefing_hold == 0) {
        const M68Screen& briefing = row(c, 6);
        if (c->scene == 6 || (briefing.draw != nullptr && briefing.draw(e, c->states[6], nullptr) != 0)) {
          *window_test = 0;
          return 6;
        }
        c->show_preplay_snapshot = 0;
        c->preplay_gone_window = 0;
      }
      return 0;
    case 5:
      if (update(e, c, 7, t) != 0) {
        *window_test = 0;
        return 7;
      }
      if (p.phase == 5) {
        if (c->load_hold != 0 && (zoom_routines.zoom_world_serial() == c->load_world_serial ||
                                  zoom_routines.zoom_view_serial() == c->load_view_serial)) {
          return 0;
        }
        if (update(e, c, 5, t) != 0) {
          c->briefing_hold = 0;
          c->load_hold = 0;
          *window_test = 0;
          return 5;
        }
      }
      return 0;
    default:
      return 0;
  }
}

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

void m68_frame_at(M68Edition* e, uint64_t t) {
  M68Core* c = m68_core(e);
  const M68Canvas* previous = m68_scene_canvas(e, c->scene);
  if (c->source == nullptr) return;
  c->scene20_shows_snapshot = 0;
  // The save and load menus have just ended during a load from the title menu: their last picture stays.
  if (c->load_hold != 0 && c->scene == 19 && update(e, c, 19, t) == 0) {
    m68_freeze_canvas(e, m68_scene_canvas(e, 19), static_cast<uint16_t>(c->phase.dialog148));
  }
  const GamePhaseRecord& p = c->phase;
  int32_t window_test = 0;
  int32_t b = base_scene(e, c, t, &window_test);
  int32_t forced = 0;
  if (window_test != 0 && m68_game_window_shown(e) != 0) {
    b = 20;
    forced = 1;
    const int32_t phase = p.phase;
    c->scene20_shows_snapshot = c->show_preplay_snapshot != 0 && c->preplay_snapshot_valid != 0 && phase != 0 &&
                                phase != 5 && m68_preplay_window_active(e) != 0 && c->load_hold == 0 &&
                                c->briefing_hold == 0;
  }
  if (p.menu_open != 0 && p.menu_kind == 3) b = 0;

  // The modules, every one asked each time; a later one wins over what stands before it.
  int32_t s = b;
  c->endings_canvas = update(e, c, 16, t) != 0 ? canvas_of(c, 16) : nullptr;
  if (c->endings_canvas != nullptr) s = 16;
  c->world_canvas = update(e, c, 17, t) != 0 ? canvas_of(c, 17) : nullptr;
  if (c->world_canvas != nullptr) s = 17;
  if (update(e, c, 13, t) != 0) s = 13;
  if (update(e, c, 14, t) != 0) s = 14;
  c->diplomacy_canvas = update(e, c, 15, t) != 0 ? canvas_of(c, 15) : nullptr;
  if (c->diplomacy_canvas != nullptr) s = 15;
  if (update(e, c, 8, t) != 0) s = 8;
  if (update(e, c, 9, t) != 0) s = 9;
  if (update(e, c, 10, t) != 0) s = 10;
  c->advisors_canvas = update(e, c, 12, t) != 0 ? canvas_of(c, 12) : nullptr;
  if (c->advisors_canvas != nullptr) s = 12;
  if (update(e, c, 11, t) != 0) s = 11;
  if (c->endings_canvas != nullptr && flag(c, 16, row(c, 16).card_shown) != 0) s = 16;

  int32_t scene = s;
  int32_t taken = -1;
  c->shown_tracked = -1;
  const int32_t k = m68_tracked_window_index(e);
  if (k >= 0) {
    const M68TrackedWindow& r = c->tracked[k];
    const bool title = r.open_site == kTitleSite && r.window == static_cast<uint16_t>(p.dialog148) && (s == 1 || s == 2);
    if ((s >= 7 && s <= 17) || title) {
      m68_untrack_window(e, k);
    } else {
      scene = 20;
      c->shown_tracked = k;
      forced = 1;
      taken = k;
    }
  }

  const M68Screen& remaining = row(c, 18);
  if (remaining.frame_fields != nullptr) {
    // The game window the core shows itself, and what the dialogs' boxes lie over. The window under the
    // pre-play snapshot is the core's too: the set-up dialog between two of its menus keeps the last page.
    const uint16_t active_now = m68_game_reads.active_window();
    uint16_t shown_window = 0;
    if (taken >= 0) {
      shown_window = c->tracked[taken].window;
    } else if (p.phase != 5 && ((scene >= 1 && scene <= 4) || scene == 6) && fits_window(c, active_now)) {
      shown_window = active_now;
    } else if (scene == 20 && c->scene20_shows_snapshot != 0) {
      shown_window = active_now;
    }
    M68Canvas* chosen = m68_scene_canvas(e, scene);
    W16MenuState tracked_menu{};
    if (c->frozen_valid != 0 && m68_game_reads.menu_state(&tracked_menu) != 0 && tracked_menu.owner != 0 &&
        tracked_menu.owner == zoom_routines.zoom_view_map_window())
      chosen = &c->frozen_canvas;
    remaining.frame_fields(c->states[18], shown_window, chosen, scene == 5 && flag(c, 5, row(c, 5).menu_shown) != 0 ? 1 : 0);
  }
  if (update(e, c, 18, t) != 0) {
    c->remaining_canvas = canvas_of(c, 18);
    if (c->remaining_canvas != nullptr && (scene == b || flag(c, 18, remaining.box_open) != 0 || taken >= 0)) {
      scene = 18;
      if (taken >= 0) m68_untrack_window(e, taken);
    }
  } else {
    c->remaining_canvas = nullptr;
  }

  W16MenuState menu{};
  if (m68_game_reads.menu_state(&menu) != 0 && flag(c, 18, remaining.box_open) == 0) {
    const bool map_menu = scene == 5 && flag(c, 5, row(c, 5).menu_shown) != 0 && menu.open_count == 1 &&
                          menu.owner != 0 && menu.owner == zoom_routines.zoom_view_map_window();
    if (!map_menu) scene = 0;
  }

  const uint16_t active = m68_game_reads.active_window();
  bool done = false;
  if (update(e, c, 19, t) != 0 && (c->saves_canvas = canvas_of(c, 19)) != nullptr) {
    c->scene_call_returned = 0;
    c->scene_end_window = 0;
    c->scene_end_hold = 0;
    scene = 19;
    c->scene_window = active;
    done = true;
  } else {
    c->saves_canvas = nullptr;
  }
  if (!done) {
    const bool pre_play = (scene >= 1 && scene <= 4) || scene == 6 || scene == 20;
    if (scene == 0) {
      c->scene_window = 0;
    } else if (pre_play && forced == 0 && !fits_window(c, active)) {
      scene = 0;
      c->scene_window = 0;
    } else if (scene == 20) {
      c->scene_window = 0;
    } else {
      c->scene_call_returned = 0;
      c->scene_end_hold = 0;
      c->scene_end_window = 0;
      if (scene == 1 || scene == 3 || scene == 4 || scene == 5 || scene == 6 || (scene == 2 && p.menu_open != 0)) {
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
  if (canvas != previous) c->scene_changed = 1;
  if (canvas == nullptr) return;
  const int32_t kind = scene == 5 && m68_game_reads.cursor_resource() == kMapTargetCursor ? kM68PointerTarget
                                                                                           : kM68PointerNormal;
  int32_t hidden = scene == 1 || scene == 3 || scene == 12 ? 1 : 0;
  switch (scene) {
    case 5: case 7: case 10: case 11: case 14: case 16: case 17: case 18:
      hidden = flag(c, scene, row(c, scene).hides_pointer) != 0 ? 1 : 0;
      break;
    default: break;
  }
  m68_pointer_build(e, &c->pointer, c->source, canvas->palette, kind, hidden);
}
