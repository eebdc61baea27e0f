// Host input on a 68000-edition scene turned into input for the game underneath: key memories, the
// keys kept from the game while its map window is active, the scenes' own input entries, the
// start-up scenes' keys and presses, and the scheduled choice of the game's menu dialog.
#include "m68/core/m68_input.h"

#include "host/host_input.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_menu_list.h"
#include "m68/core/m68_transitions.h"
#include "present/pres_controller.h"
#include "zoom/zoom_routines.h"

namespace {

// Decides for each host event whether a scene, the shown menu list or the game gets it, and writes
// the resulting game events into the caller's buffer. m68_translate_input handles events as they
// arrive, while m68_poll_input runs between them and carries out a scheduled menu choice over
// several calls. Both share M68InputState: per-key marks made at a press and consulted until the
// release, one pending mouse press, and the choice with its step and deadline. Return values count
// the events written, so 0 means that nothing goes to the game.
constexpr uint16_t kVkShift = 16, kVkCtrl = 17, kVkAlt = 18, kVkCapsLock = 20, kVkNumLock = 144;
constexpr uint16_t kVkEnter = 13, kVkEscape = 27, kVkSpace = 32, kVkEnd = 35, kVkHome = 36, kVkLeft = 37;
constexpr uint16_t kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkF10 = 121;
constexpr uint16_t kOkId = 101, kCancelId = 102;
// Upper bound for a choice before it indexes the phase record's controls, applied along with the
// game's own control_count.
constexpr int32_t kItemControls = 21;
// Values of key_route, telling whether a key's press went to the map or to the name dialog; 0
// means the key has no route.
constexpr int32_t kRouteMap = 1, kRouteName = 2;
// Found in the character field of a mouse event; a release that carries it chooses no list item
// and is not shared between scenes.
constexpr uint16_t kOutsideMark = 1;

// The scenes with input entries of their own, in the order they are asked for an event and while
// the game idles (the production menu and the aerial view swap places between the two).
constexpr int32_t kInputOrder[] = {kM68SceneDialogReplica, kM68SceneWorld, kM68SceneEndings, kM68SceneDiplomacy,
                                   kM68ScenePalace, kM68SceneSpaceship, kM68SceneAdvisors, kM68SceneLexicon,
                                   kM68SceneAerial, kM68SceneProduction, kM68SceneCommonDialogs, kM68SceneCity,
                                   kM68SceneMap};
// The spaceship scene is absent here, so m68_poll_input does not ask it for idle input.
constexpr int32_t kIdleOrder[] = {kM68SceneDialogReplica, kM68SceneWorld, kM68SceneEndings, kM68SceneDiplomacy,
                                  kM68ScenePalace, kM68SceneAdvisors, kM68SceneLexicon, kM68SceneProduction,
                                  kM68SceneAerial, kM68SceneCommonDialogs, kM68SceneCity, kM68SceneMap};

M68InputState& state(M68Edition* e) { return m68_core(e)->input; }
GamePhaseRecord& phase(M68Edition* e) { return m68_core(e)->phase; }
// The low byte keeps the index into the key memories within 0 to 255, whatever the event's vk
// holds.
uint8_t key(const InputEvent* ev) { return static_cast<uint8_t>(ev->vk & 0xFF); }
bool active_kind(M68Edition* e) { return pres_active_kind() == e->traits->kind; }
bool own_tag(M68Edition* e, const InputEvent* ev) { return ev->target == e->traits->screen_kind; }

// The target is cleared because it holds the edition's screen tag, which is how own_tag recognises
// a scene event.
int32_t pass(const InputEvent* ev, InputEvent* out) {
  *out = *ev;
  out->target = 0;
  return 1;
}

bool scene_wants(M68Edition* e, int32_t n, const InputEvent* ev) {
  M68Core* c = m68_core(e);
  const M68Screen& row = m68_screen(c, n);
  return row.wants_input != nullptr && row.wants_input(c->states[n], ev) != 0;
}

// The first scene in kInputOrder that wants the event wins, so the order of that table is the
// priority; -1 means none does.
int32_t scene_taking_input(M68Edition* e, const InputEvent* ev) {
  for (int32_t n : kInputOrder)
    if (scene_wants(e, n, ev)) return n;
  return -1;
}

int32_t scene_input(M68Edition* e, int32_t n, const InputEvent* ev, InputEvent* out, int32_t capacity) {
  M68Core* c = m68_core(e);
  const M68Screen& row = m68_screen(c, n);
  return row.input != nullptr ? row.input(c->states[n], ev, out, capacity) : 0;
}

// Only a to z are folded, independent of locale. A shorter string fails where its terminator meets
// a letter, so "EDIT" does not match "EDITOR".
bool same_ascii(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
    const char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// The map window is active and its own menu bar (not its system menu) is tracked.
bool map_menu_tracked(uint16_t map) {
  W16MenuState menu{};
  return m68_game_reads.menu_state(&menu) != 0 && menu.owner == map && menu.levels[0].system_menu == 0;
}

// Once Alt is marked eaten, every key is blocked until its release clears the mark. Otherwise
// blocking applies only while the map window is active: with its menu tracked, the keys that move
// through the menu bar are held back, and without a menu only Alt is, and that only on the map
// scene with no edit control in focus.
bool blocked_key(M68Edition* e, const InputEvent* ev, int32_t scene) {
  const M68InputState& s = state(e);
  if (s.key_eaten[kVkAlt] != 0) return true;
  const uint16_t map = zoom_routines.zoom_view_map_window();
  if (map == 0 || m68_game_reads.active_window() != map) return false;
  const uint8_t k = key(ev);
  if (map_menu_tracked(map)) {
    return k == kVkAlt || k == kVkEnd || k == kVkHome || k == kVkLeft || k == kVkRight || k == kVkF10;
  }
  W16WindowInfo focus{};
  const uint16_t f = m68_game_reads.focus_window();
  const bool edit = f != 0 && m68_game_reads.window_info(f, &focus) != 0 && same_ascii(focus.class_name, "EDIT");
  return !edit && scene == kM68SceneMap && k == kVkAlt;
}

bool control_usable(uint16_t control) {
  W16WindowInfo info{};
  return control != 0 && m68_game_reads.window_info(control, &info) != 0 && info.shown != 0 && info.enabled != 0;
}

// The start-up scenes' keys and presses: a key's press is eaten once (its repeats and release with
// it), modifier keys alone do nothing more, a press waits for its release.
bool story_key_or_press(M68Edition* e, const InputEvent* ev, int32_t scene) {
  M68InputState& s = state(e);
  if (ev->kind == kInputKeyDown) {
    const uint8_t k = key(ev);
    // A mark already set means auto-repeat, so holding a key down cannot skip a second scene after
    // the first.
    if (s.key_eaten[k] != 0) return false;
    s.key_eaten[k] = 1;
    return !(k == kVkShift || k == kVkCtrl || k == kVkAlt || k == kVkCapsLock || k == kVkNumLock);
  }
  if (ev->kind == kInputLeftDown) {
    s.press_pending = 1;
    // With no item recorded, end_press schedules nothing when the button comes up.
    s.press_item = -1;
    s.press_scene = scene;
    return true;
  }
  return false;
}

int32_t escape_pair(InputEvent* out, int32_t capacity) { return m68_make_key(out, capacity, kVkEscape, 1, kVkEscape); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The first item after current whose text, past blanks and underscores, starts with the letter.
int32_t item_by_letter(const M68MenuList* list, int32_t current, char letter) {
  for (uint16_t i = 0; i < list->line_count && i < kM68MenuLines; ++i) {
    const M68MenuLine& line = list->lines[i];
    if (line.item <= current) continue;
    const char* p = list->text + line.start;
    uint16_t n = 0;
    while (n < line.length && (p[n] == ' ' || p[n] == '_')) ++n;
    if (n < line.length && upper(p[n]) == letter) return line.item;
  }
  return -1;
}

// Mouse presses and moves only highlight; the choice waits for the release in end_press. Keys
// schedule a choice at once, with trigger 1 to confirm it through OK and trigger 0 just to move
// the game's selection. Apart from Escape's click on Cancel nothing is sent from here, since
// m68_poll_input does the clicking.
int32_t list_input(M68Edition* e, int32_t scene, M68MenuList* list, const InputEvent* ev, InputEvent* out,
                   int32_t capacity) {
  M68InputState& s = state(e);
  GamePhaseRecord& p = phase(e);
  const bool nation_menu = scene == kM68SceneSetup && p.setup.setup_step == 2;
  if (ev->kind == kInputLeftDown) {
    s.press_pending = 1;
    s.press_window = static_cast<uint16_t>(p.menu_window);
    s.press_scene = scene;
    s.press_item = m68_title_item_at(e, list, ev->x, ev->y);
    if (s.press_item >= 0) {
      m68_list_highlight(e, s.press_item);
    } else if (nation_menu) {
      // A press beside the nation list schedules index 0, which m68_menu_choice_index never gives
      // for a listed item there. Escape does the same.
      m68_schedule_choice(e, 0, 1);
    }
    return 0;
  }
  if (ev->kind == kInputMouseMove) {
    const int32_t item = m68_title_item_at(e, list, ev->x, ev->y);
    // A press that began beside the items can still pick one by being dragged onto it. Moving off
    // the items leaves the last highlight in place.
    if (s.press_pending != 0 && item >= 0) {
      s.press_item = item;
      m68_list_highlight(e, item);
    }
    return 0;
  }
  if (ev->kind != kInputKeyDown) return 0;
  const uint8_t k = key(ev);
  s.key_eaten[k] = 1;
  const int32_t current = m68_list_current(e);
  if (k == kVkUp || k == kVkDown) {
    // Clamped at both ends without wrapping: with 5 items, Down from 4 gives 5 and then 4 again.
    // The lower clamp comes last, so an empty list gives 0 and not -1.
    int32_t item = current + (k == kVkUp ? -1 : 1);
    if (item > list->item_count - 1) item = list->item_count - 1;
    if (item < 0) item = 0;
    m68_list_highlight(e, item);
    m68_schedule_choice(e, m68_menu_choice_index(e, item), 0);
  } else if (k == kVkEnter || k == kVkSpace) {
    if (current >= 0) m68_schedule_choice(e, m68_menu_choice_index(e, current), 1);
  } else if (k == kVkEscape) {
    if (nation_menu) {
      m68_schedule_choice(e, 0, 1);
    } else {
      // An earlier scheduled choice is dropped first, or the next poll could still click its
      // control after Cancel.
      s.choice = -1;
      return m68_click_control(m68_find_child(static_cast<uint16_t>(p.menu_window), kCancelId), out, capacity);
    }
  } else if ((ev->character & 0x8000) != 0) {
    // Bit 15 marks a key-down that carries a character, and the low seven bits are the character:
    // 0x8062 is 'b', compared as 'B'.
    const int32_t item = item_by_letter(list, current, upper(static_cast<char>(ev->character & 0x7F)));
    if (item >= 0) {
      m68_list_highlight(e, item);
      m68_schedule_choice(e, m68_menu_choice_index(e, item), 1);
    }
  }
  return 0;
}

// Scenes 2, 4, 19 and the game itself: the shown list, or the setup's name dialog.
int32_t menu_scene_input(M68Edition* e, int32_t scene, const InputEvent* ev, InputEvent* out, int32_t capacity) {
  M68InputState& s = state(e);
  // A shown list takes the event before the name dialog is considered. The dialog's keys go
  // through unchanged, and the edit control is remembered so that routed_repeat can tell whether
  // it is still the same one.
  if (M68MenuList* list = m68_scene_menu_list(e)) return list_input(e, scene, list, ev, out, capacity);
  if (scene != kM68SceneSetup || phase(e).text_input_open == 0) return 0;
  if (ev->kind == kInputKeyDown) {
    s.key_route[key(ev)] = kRouteName;
    s.key_window[key(ev)] = static_cast<uint16_t>(phase(e).edit_handle);
    return pass(ev, out);
  }
  if (ev->kind == kInputKeyUp || ev->kind == kInputChar) return pass(ev, out);
  return 0;
}

int32_t shown_scene_input(M68Edition* e, int32_t scene, const InputEvent* ev, InputEvent* out, int32_t capacity) {
  M68InputState& s = state(e);
  GamePhaseRecord& p = phase(e);
  if (scene == kM68SceneTrackedWindow) {
    if (ev->kind == kInputKeyDown) s.key_eaten[key(ev)] = 1;
    if (ev->kind == kInputLeftDown) {
      s.press_pending = 1;
      s.press_scene = kM68SceneTrackedWindow;
      s.press_item = -1;
    }
    return 0;
  }
  if (scene == kM68SceneMap) {
    const int32_t n = scene_input(e, kM68SceneMap, ev, out, capacity);
    // The key is routed only when the map answered with exactly that key going down. If the map
    // turned it into something else or sent nothing, there is no matching release to forward.
    if (ev->kind == kInputKeyDown && n == 1 && out[0].kind == kInputKeyDown && out[0].vk == ev->vk) {
      s.key_route[key(ev)] = kRouteMap;
      s.key_window[key(ev)] = zoom_routines.zoom_view_map_window();
    }
    return n;
  }
  // The range test relies on the scene numbers: every scene numbered from kM68SceneCity to
  // kM68SceneDialogReplica is handled by its own input entry.
  if (scene >= kM68SceneCity && scene <= kM68SceneDialogReplica) return scene_input(e, scene, ev, out, capacity);
  if (scene == kM68SceneBriefing) {
    if (!story_key_or_press(e, ev, kM68SceneBriefing)) return 0;
    // A press before key_flushed is set closes nothing, and briefing_close_sent limits the scene
    // to one Enter. m68_poll_input clears that mark once key_flushed is 0 again.
    if (p.key_flushed == 0 || s.briefing_close_sent != 0) return 0;
    s.briefing_close_sent = 1;
    return m68_make_key(out, capacity, kVkEnter, 0x1C, kVkEnter);
  }
  if (scene == kM68SceneIntro || scene == kM68SceneBirth) {
    if (!story_key_or_press(e, ev, scene)) return 0;
    if (scene == kM68SceneBirth && p.world_created == 0) return 0;
    // The skip is marked even when no Escape follows. The Escape needs the matching game phase, 3
    // for the birth scene and 1 for the intro, and goes out once per sent mark.
    m68_story_skip_mark(e);
    int32_t& sent = scene == kM68SceneBirth ? s.birth_skip_sent : s.intro_skip_sent;
    if (p.phase != (scene == kM68SceneBirth ? 3 : 1) || sent != 0) return 0;
    sent = 1;
    return escape_pair(out, capacity);
  }
  return menu_scene_input(e, scene, ev, out, capacity);
}

// A routed key's auto-repeat goes where its press went while that window stays.
int32_t routed_repeat(M68Edition* e, const InputEvent* ev, InputEvent* out, int32_t capacity) {
  M68InputState& s = state(e);
  const uint8_t k = key(ev);
  if (s.key_route[k] == kRouteMap) {
    if (m68_core(e)->scene == kM68SceneMap && s.key_window[k] == zoom_routines.zoom_view_map_window()) {
      return scene_input(e, kM68SceneMap, ev, out, capacity);
    }
    return 0;
  }
  const GamePhaseRecord& p = phase(e);
  const uint16_t edit = static_cast<uint16_t>(p.edit_handle);
  if (s.key_route[k] == kRouteName && p.text_input_open != 0 && edit == s.key_window[k] &&
      m68_game_reads.focus_window() == edit && control_usable(edit)) {
    return pass(ev, out);
  }
  return 0;
}

// A release or drag both the map and the dialog replica claim for the same game window and menu
// serial; their press targets tell which events they claim.
int32_t shared_press(M68Edition* e, const InputEvent* ev, InputEvent* out, int32_t capacity) {
  M68Core* c = m68_core(e);
  if (!own_tag(e, ev) || ev->character == kOutsideMark || !active_kind(e)) return 0;
  if (c->scene != kM68SceneMap && c->scene != kM68SceneDialogReplica) return 0;
  const int32_t other = c->scene == kM68SceneMap ? kM68SceneDialogReplica : kM68SceneMap;
  const M68Screen& mine = m68_screen(c, c->scene);
  const M68Screen& theirs = m68_screen(c, other);
  void* mine_state = c->states[c->scene];
  void* their_state = c->states[other];
  if (!scene_wants(e, other, ev) || mine.press_target == nullptr || theirs.press_target == nullptr ||
      mine.route_press == nullptr) {
    return 0;
  }
  uint16_t w1 = 0, w2 = 0;
  int32_t s1 = 0, s2 = 0;
  if (mine.press_target(mine_state, ev, &w1, &s1) == 0 || theirs.press_target(their_state, ev, &w2, &s2) == 0 ||
      w1 != w2 || s1 != s2) {
    return 0;
  }
  InputEvent converted{};
  if (m68_scene_event(e, c->scene, ev, &converted) == 0) return 0;
  const int32_t n = mine.route_press(mine_state, &converted, out, capacity);
  // The other scene's press is cleared only after the shown scene has produced events, so a
  // refused event leaves both presses as they were.
  if (n != 0 && theirs.press_clear != nullptr) theirs.press_clear(their_state, ev);
  return n;
}

// A left button up that ends a pending press on a list: the release's item is the choice.
void end_press(M68Edition* e, const InputEvent* ev) {
  M68InputState& s = state(e);
  M68Core* c = m68_core(e);
  // The press ends whatever the outcome; the checks below only decide whether it also chooses.
  s.press_pending = 0;
  const M68MenuList* list = m68_scene_menu_list(e);
  int32_t item = -1;
  if (list != nullptr) {
    InputEvent local{};
    if (m68_scene_event(e, c->scene, ev, &local) != 0 && local.character != kOutsideMark) {
      item = m68_title_item_at(e, list, local.x, local.y);
    }
  }
  // A choice needs the release on an item, inside the edition's own screen, in the scene and menu
  // window of the press. The release's item counts, not the pressed one: press on 1, release on 3
  // chooses 3.
  if (own_tag(e, ev) && ev->character != kOutsideMark && c->scene == s.press_scene &&
      phase(e).menu_window == static_cast<int16_t>(s.press_window) && item >= 0 && s.press_item >= 0) {
    m68_schedule_choice(e, m68_menu_choice_index(e, item), 1);
  }
  s.press_item = -1;
}

}  // namespace

// Zero is a valid item and setup step, so these three fields need -1 to mean none after the record
// is cleared.
void m68_input_reset(M68Edition* e) {
  M68InputState& s = state(e);
  s = M68InputState{};
  s.press_item = -1;
  s.choice = -1;
  s.setup_step = -1;
}

int32_t m68_click_window_inset(uint16_t window, InputEvent* out, int32_t capacity) {
  W16WindowInfo info{};
  W16Region region{};
  if (out == nullptr || capacity < 3 || window == 0 || m68_game_reads.window_info(window, &info) == 0 ||
      m68_game_reads.client_region(window, &region) == 0)
    return 0;
  // The point lies 32 pixels in from the client's top left, so a client at 100, 50 is clicked at
  // 132, 82. If no visible rectangle contains it nothing is sent, as the click would land on
  // whatever covers the window.
  const int32_t x = info.client_rect.left + 32, y = info.client_rect.top + 32;
  for (int32_t i = 0; i < region.count; ++i) {
    const W16Rect& r = region.rects[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
      return m68_make_click(static_cast<int16_t>(x), static_cast<int16_t>(y), out);
  }
  return 0;
}

// Writes three events without checking, so callers must have made sure of that room. The release
// is copied from the move and therefore has no buttons set.
int32_t m68_make_click(int16_t x, int16_t y, InputEvent* out) {
  out[0] = InputEvent{};
  out[0].kind = kInputMouseMove;
  out[0].x = x;
  out[0].y = y;
  out[1] = out[0];
  out[1].kind = kInputLeftDown;
  out[1].buttons = 1;
  out[2] = out[0];
  out[2].kind = kInputLeftUp;
  return 3;
}

// Tells whether an event continues something already held: a repeat or release of a held key, or a
// move or button release while a button is down. A new button press does not count.
int32_t m68_held_input(const uint8_t* key_held, uint32_t buttons_held, const InputEvent* e) {
  if (key_held == nullptr || e == nullptr) return 0;
  if ((e->kind == kInputKeyDown || e->kind == kInputKeyUp) && key_held[e->vk & 0xFF] != 0) return 1;
  return (e->kind == kInputMouseMove || e->kind == kInputLeftUp || e->kind == kInputRightUp) && buttons_held != 0 ? 1
                                                                                                                 : 0;
}

int32_t m68_make_key(InputEvent* out, int32_t capacity, uint16_t vk, uint16_t scan, uint16_t character) {
  if (out == nullptr || capacity < 2) return 0;
  out[0] = InputEvent{};
  out[0].kind = kInputKeyDown;
  out[0].vk = vk;
  out[0].scan = scan;
  // The press carries its character with bit 15 set, so Enter is 0x800D, and the release carries
  // none.
  out[0].character = static_cast<uint16_t>(0x8000 | character);
  out[1] = out[0];
  out[1].kind = kInputKeyUp;
  out[1].character = 0;
  return 2;
}

uint16_t m68_find_child(uint16_t window, uint16_t id) {
  if (window == 0) return 0;
  uint16_t child = m68_game_reads.first_child(window);
  // The count stops the walk after 128 siblings, so a chain that changes or loops cannot hang the
  // input. With duplicate ids the first child in sibling order wins.
  for (int32_t n = 0; child != 0 && n < 128; ++n) {
    W16WindowInfo info{};
    if (m68_game_reads.window_info(child, &info) != 0 && info.id == id) return child;
    child = m68_game_reads.next_sibling(child);
  }
  return 0;
}

int32_t m68_click_control(uint16_t control, InputEvent* out, int32_t capacity) {
  if (out == nullptr || capacity < 3 || !control_usable(control)) return 0;
  static W16Region region;  // 2 KB: kept off the stack of the input pump
  if (m68_game_reads.client_region(control, &region) == 0 || region.count <= 0) return 0;
  // The click aims at the middle of the box around the visible rectangles. (10,10)-(90,20) and
  // (10,20)-(60,40) give the box (10,10)-(90,40) and the point 50, 25.
  W16Rect box = region.rects[0];
  for (int32_t i = 1; i < region.count && i < kW16RegionCapacity; ++i) {
    const W16Rect& r = region.rects[i];
    if (r.left < box.left) box.left = r.left;
    if (r.top < box.top) box.top = r.top;
    if (r.right > box.right) box.right = r.right;
    if (r.bottom > box.bottom) box.bottom = r.bottom;
  }
  if (box.left >= box.right || box.top >= box.bottom) return 0;
  return m68_make_click(static_cast<int16_t>((box.left + box.right) / 2), static_cast<int16_t>((box.top + box.bottom) / 2),
                        out);
}

// The game's nation menu has one more control in front of the listed items, so item 0 is its
// control 1; in other menus the two numbers agree.
int32_t m68_menu_choice_index(M68Edition* e, int32_t item) {
  return m68_core(e)->scene == kM68SceneSetup && phase(e).setup.setup_step == 2 ? item + 1 : item;
}

// Replaces any choice still waiting and starts over at step 0 with a new deadline. The menu kind
// and setup step are stored so that m68_poll_input can drop the choice when the game has moved on.
void m68_schedule_choice(M68Edition* e, int32_t item, int32_t trigger) {
  M68InputState& s = state(e);
  const GamePhaseRecord& p = phase(e);
  s.choice = item;
  s.trigger = trigger;
  s.step = 0;
  s.window = 0;
  s.menu_kind = m68_core(e)->scene == kM68SceneTitleMenu ? 1 : 2;
  s.setup_step = p.setup.setup_step;
  s.deadline_us = m68_clock_now(e) + kM68ChoiceTimeoutUs;
  // The choice is tied to a window now only if the right menu is already being polled; otherwise
  // the window stays 0 until the item has been clicked.
  if (p.menu_polled != 0 && p.menu_kind == s.menu_kind) s.window = static_cast<uint16_t>(p.menu_window);
}

int32_t m68_input_blocked(M68Edition* e, const InputEvent* ev, int32_t scene) {
  if (ev == nullptr || !active_kind(e) || !own_tag(e, ev)) return 0;
  if (ev->kind != kInputKeyDown && ev->kind != kInputChar) return 0;
  if (!blocked_key(e, ev, scene)) return 0;
  M68InputState& s = state(e);
  const uint8_t k = key(ev);
  // A blocked press is marked so that its release stays away from the game too. If a scene wants
  // the key, or it is already routed, no mark is set and the release takes its usual path.
  if (ev->kind == kInputKeyDown && scene_taking_input(e, ev) < 0 && s.key_eaten[k] == 0 && s.key_route[k] == 0) {
    s.key_eaten[k] = 1;
  }
  return 1;
}

int32_t m68_wants_input(M68Edition* e, const InputEvent* ev) {
  if (e == nullptr || ev == nullptr) return 0;
  if (scene_taking_input(e, ev) >= 0) return 1;
  const M68InputState& s = state(e);
  // Keys with a mark are claimed even when no scene wants them, since their release has to come
  // through m68_translate_input to clear it.
  if ((ev->kind == kInputKeyDown || ev->kind == kInputKeyUp) && (s.key_eaten[key(ev)] != 0 || s.key_route[key(ev)] != 0)) {
    return 1;
  }
  return s.press_pending != 0 && (ev->kind == kInputMouseMove || ev->kind == kInputLeftUp) ? 1 : 0;
}

// The order of the tests matters: releases settle the key marks first, then eaten and blocked keys
// stop, then routed repeats, and only after that are scenes asked. Events from outside the
// edition's screen go on to the game unchanged.
int32_t m68_translate_input(M68Edition* e, const InputEvent* ev, InputEvent* out, int32_t capacity) {
  if (e == nullptr || ev == nullptr || out == nullptr || capacity < 1) return 0;
  M68InputState& s = state(e);
  M68Core* c = m68_core(e);
  const uint8_t k = key(ev);
  if (ev->kind == kInputKeyUp) {
    // The release is passed on even if the window that got the press is gone; without it the game
    // would be left with the key down.
    if (s.key_route[k] != 0) {
      s.key_route[k] = 0;
      s.key_window[k] = 0;
      return pass(ev, out);
    }
    if (s.key_eaten[k] != 0) {
      s.key_eaten[k] = 0;
      return 0;
    }
  }
  if (ev->kind == kInputKeyDown && s.key_eaten[k] != 0) return 0;
  if (m68_input_blocked(e, ev, c->scene) != 0) return 0;
  if (ev->kind == kInputKeyDown && s.key_route[k] != 0) return routed_repeat(e, ev, out, capacity);
  // Asked before the ordinary search, which would give the event to the first claimant alone and
  // leave the other scene's press open.
  if (const int32_t n = shared_press(e, ev, out, capacity)) return n;
  const int32_t taker = scene_taking_input(e, ev);
  if (taker >= 0) {
    InputEvent converted{};
    if (m68_scene_event(e, taker, ev, &converted) == 0) return 0;
    return scene_input(e, taker, &converted, out, capacity);
  }
  // This stands before the tag test so that a button released outside the edition's screen still
  // ends the press.
  if (ev->kind == kInputLeftUp && s.press_pending != 0) {
    end_press(e, ev);
    return 0;
  }
  // The game was not sent the button-down of this press, so the moves that belong to it are held
  // back as well.
  if (ev->kind == kInputMouseMove && s.press_pending != 0 && !own_tag(e, ev)) return 0;
  if (!own_tag(e, ev)) {
    *out = *ev;
    return 1;
  }
  if (ev->kind == kInputClose) return pass(ev, out);
  InputEvent converted{};
  if (m68_scene_event(e, c->scene, ev, &converted) == 0) return 0;
  return shown_scene_input(e, c->scene, &converted, out, capacity);
}

int32_t m68_poll_input(M68Edition* e, InputEvent* out, int32_t capacity) {
  // Room for three events is needed because a click is a move, a press and a release.
  if (e == nullptr || out == nullptr || capacity < 3) return 0;
  M68Core* c = m68_core(e);
  for (int32_t n : kIdleOrder) {
    const M68Screen& row = m68_screen(c, n);
    if (row.idle_input == nullptr) continue;
    if (const int32_t count = row.idle_input(c->states[n], out, capacity)) return count;
  }
  M68InputState& s = state(e);
  const GamePhaseRecord& p = c->phase;
  // The one-time marks are made ready again as soon as the game has left the state they belong to.
  if (p.key_flushed == 0) s.briefing_close_sent = 0;
  if (p.phase != 3) s.birth_skip_sent = 0;
  if (s.choice < 0) return 0;
  const bool setup = s.menu_kind == 2;
  // A choice is given up when the edition is no longer the style, the game's phase or setup step
  // has changed, the game itself is shown, the deadline has passed or another menu window has
  // replaced the one it was tied to.
  const bool dropped = !active_kind(e) || (setup && (p.phase != 4 || p.setup.setup_step != s.setup_step)) ||
                       (!setup && p.phase != 1 && p.phase != 2) || c->scene == kM68SceneGame ||
                       m68_clock_now(e) > s.deadline_us ||
                       (s.window != 0 && s.window != static_cast<uint16_t>(p.menu_window));
  if (dropped) {
    s.choice = -1;
    return 0;
  }
  if (p.menu_polled != 0 && p.menu_kind == s.menu_kind) {
    // The menu has appeared after the intro was skipped, so the wait ends and the item can be
    // clicked in this same call.
    if (s.step == -1) s.step = 0;
    if (s.choice >= p.control_count || s.choice >= kItemControls) {
      s.choice = -1;
      return 0;
    }
    const uint16_t menu = static_cast<uint16_t>(p.menu_window);
    if (s.step == 0) {
      const int32_t n = m68_click_control(static_cast<uint16_t>(p.controls[s.choice]), out, capacity);
      // A control that cannot be clicked yet leaves the step at 0, so each later poll tries again
      // until the deadline.
      if (n == 0) return 0;
      s.window = menu;
      s.poll_counter = p.poll_counter;
      s.step = 1;
      return n;
    }
    // OK waits until the game has polled its menu again and reports the chosen item as selected;
    // sent earlier, it could confirm the previous selection.
    if (p.poll_counter == s.poll_counter || p.selection != s.choice) return 0;
    // Cleared before OK is clicked, so the confirmation is tried once and not repeated on the next
    // poll.
    s.choice = -1;
    return s.trigger != 0 ? m68_click_control(m68_find_child(menu, kOkId), out, capacity) : 0;
  }
  // A title choice made while the intro still runs has no menu to click, so one Escape is sent to
  // end the intro. Step -1 then marks the wait for the menu.
  if (!setup && p.phase == 1 && s.step == 0 && s.intro_skip_sent == 0) {
    s.intro_skip_sent = 1;
    s.step = -1;
    return escape_pair(out, capacity);
  }
  return 0;
}
