// The dialog replica's input: the player's keys and clicks on a box become either events passed to
// the game (typing into an edit field, the game's own drop-down menus at their items' places) or an
// action that the idle pass carries out step by step, each step only once the game took the one
// before. Key and button memories send a key's repeats and release, and a held button's moves, where
// its press went; a menu drag is handed over with the map scene.
#include <cstring>

#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_drop_down.h"
#include "present/pres_controller.h"

namespace {

constexpr uint16_t kRinShift = 16, kRinCtrl = 17, kRinAlt = 18, kRinCapsLock = 20, kRinNumLock = 144;
constexpr uint16_t kRinEnter = 13, kRinEscape = 27, kRinSpace = 32, kRinPageUp = 33, kRinPageDown = 34;
constexpr uint16_t kRinEnd = 35, kRinHome = 36, kRinLeft = 37, kRinUp = 38, kRinRight = 39, kRinDown = 40;
constexpr uint16_t kRinF1 = 112;
// Carried in the character field of a pointer event. Such an event is treated as lying outside the
// replica whatever its coordinates.
constexpr uint16_t kRinOutsideMark = 1;
constexpr int32_t kRinClickedChoices = 20;  // choices above it are reached with the key "2"

const M68Edition* rin_edition(const M68ReplicaModule* m) { return m->state.art.edition; }
// Relies on the pointer kinds being consecutive from kInputMouseMove to kInputRightUp.
bool rin_pointer(uint16_t kind) { return kind >= kInputMouseMove && kind <= kInputRightUp; }
bool rin_press(uint16_t kind) { return kind == kInputLeftDown || kind == kInputRightDown; }
// 1 for the left button, 2 for the right. The bit less one is the index into drag_window and
// drag_stamp.
int32_t rin_bit(uint16_t kind) { return kind == kInputLeftDown || kind == kInputLeftUp ? 1 : 2; }

bool rin_own_presentation(const M68ReplicaModule* m) {
  const M68Edition* e = rin_edition(m);
  return e != nullptr && pres_active_kind() == e->traits->kind;
}
// Only an event aimed at this edition's screen has coordinates that can be compared with the hits.
bool rin_tagged(const M68ReplicaModule* m, const InputEvent* ev) {
  const M68Edition* e = rin_edition(m);
  return e != nullptr && ev->target == e->traits->screen_kind;
}
bool rin_scene_shown(const M68ReplicaModule* m) {
  const M68Edition* e = rin_edition(m);
  return e != nullptr && m68_current_scene(const_cast<M68Edition*>(e)) == kM68SceneDialogReplica;
}
bool rin_window_active(const M68ReplicaModule* m) {
  return m68_window_is_active(static_cast<uint16_t>(m->track.window)) != 0;
}
// The box is shown, as scene 18, in the own presentation, for an active window.
bool rin_acts(const M68ReplicaModule* m) {
  // The gate for new input. Releases and repeats are dealt with before it is asked, as they may
  // arrive after the box has gone.
  return m->track.shown == 1 && rin_scene_shown(m) && rin_own_presentation(m) && rin_window_active(m);
}
uint64_t rin_now(const M68ReplicaModule* m) { return m68_clock_now(rin_edition(m)); }

int32_t rin_pass(const InputEvent* ev, InputEvent* out, int32_t capacity) {
  if (capacity < 1) return 0;
  *out = *ev;
  // The target is cleared on the copy for the game; the replica's own screen mark must not travel
  // on.
  out->target = 0;
  return 1;
}

// The event for the game with the point at the centre of a hit's game rectangle, or (-1, -1).
int32_t rin_pass_at(const M68ReplicaModule* m, const InputEvent* ev, int32_t hit, InputEvent* out) {
  *out = *ev;
  out->target = 0;
  // The point stays at (-1, -1) when there is no hit, so a release there chooses no item.
  out->x = out->y = -1;
  if (hit >= 0 && hit < m->track.hit_count) {
    const M68ReplicaHit& h = m->track.hits[hit];
    // left to bottom describe the item in the game's window, while x, y, w and h describe it on
    // the replica. A game rectangle from 10 to 30 gives x 20.
    out->x = static_cast<int16_t>((h.left + h.right) / 2);
    out->y = static_cast<int16_t>((h.top + h.bottom) / 2);
  }
  return 1;
}

// On the menu-bar line, the hit of the menu title under x.
int32_t rin_title_hit(const M68ReplicaModule* m, int32_t x) {
  const int32_t title = m68_menu_title_at(m->state.source, x);
  for (int32_t i = 0; i < m->track.hit_count; ++i)
    if (m->track.hits[i].kind == kM68HitMenuTitle && m->track.hits[i].value == title) return i;
  return -1;
}

// Searches in drawing order, unlike m68_replica_hit_at, which starts at the end. -1 when no hit
// has this kind.
int32_t rin_first_hit(const M68ReplicaModule* m, int32_t kind) {
  for (int32_t i = 0; i < m->track.hit_count; ++i)
    if (m->track.hits[i].kind == kind) return i;
  return -1;
}

void rin_press_first(M68ReplicaModule* m, int32_t kind) {
  const int32_t h = rin_first_hit(m, kind);
  if (h >= 0) m68_replica_press_hit(m, h);
}

// Notes where a key's press went. Its repeats are passed on only while window, box and edit field,
// or the menu stamp, still match; its release is passed on in any case.
void rin_remember_key(M68ReplicaTrack& t, uint8_t c, int16_t edit, int32_t box) {
  t.key_passed[c] = 1;
  t.key_window[c] = t.window;
  t.key_edit[c] = edit;
  t.key_box[c] = static_cast<uint8_t>(box);
  t.key_menu_stamp[c] = t.menu_events;
}

// The owner is written only on success, so callers test the result before they read it.
bool rin_menu_window(uint16_t* owner) {
  static W16MenuState menus;
  if (m68_game_reads.menu_state(&menus) == 0) return false;
  *owner = menus.owner;
  return true;
}

char rin_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The choice list's keys.
void rin_choice_key(M68ReplicaModule* m, uint8_t c) {
  M68ReplicaTrack& t = m->track;
  M68ReplicaMenu& menu = t.menus[t.menu_shown];
  // Bit k of the mask disables item k. An index outside the list counts as not enabled.
  auto enabled = [&menu](int32_t k) { return k >= 0 && k < menu.item_count && (menu.disabled_mask >> k & 1u) == 0; };
  switch (c) {
    case kRinEnter:
    case kRinSpace:
      // Without choices on screen the menu is showing text, and Enter or Space turns the page or
      // presses the box. The search runs from the last hit back, so the topmost one is taken.
      if (rin_first_hit(m, kM68HitChoice) < 0) {
        for (int32_t i = t.hit_count - 1; i >= 0; --i) {
          if (t.hits[i].kind == kM68HitMore || t.hits[i].kind == kM68HitWhole) {
            m68_replica_press_hit(m, i);
            break;
          }
        }
      } else if (!(menu.item_count > 0 && !enabled(menu.selected))) {
        // Reached for a menu without items or with an enabled selection; on a disabled one the key
        // does nothing.
        m68_replica_schedule(m, menu.selected, 101, menu.item_count > 0 ? 1 : 0);
      }
      break;
    case kRinEscape:
      // The item goes along with the cancel code because rin_choice_step first brings the game's
      // selection to it, then presses 102.
      if (menu.no_escape == 0) m68_replica_make_action(m, menu.selected, 102, 0, 0);
      break;
    case kRinPageUp:
      rin_press_first(m, kM68HitBack);
      break;
    case kRinPageDown:
      rin_press_first(m, kM68HitMore);
      break;
    case kRinUp:
      // Disabled items are stepped over. There is no wrapping: with nothing enabled above, the
      // selection stays.
      for (int32_t k = menu.selected - 1; k >= 0; --k) {
        if (enabled(k)) {
          menu.selected = k;
          break;
        }
      }
      break;
    case kRinDown:
      for (int32_t k = menu.selected + 1; k < menu.item_count; ++k) {
        if (enabled(k)) {
          menu.selected = k;
          break;
        }
      }
      break;
    case kRinF1: {
      const uint16_t help = m68_replica_find_help_button(menu.window);
      W16WindowInfo info{};
      if (help != 0 && m68_game_reads.window_info(help, &info) != 0)
        m68_replica_make_action(m, menu.selected, info.id, 0, kM68ActionDelayUs);
      break;
    }
    default:
      // Looks for the first later item that starts with the letter, leading blanks skipped. A
      // disabled match ends the search without a move, and the search does not wrap. From
      // "Attack", the key A reaches a following "Aid"; from "Aid" it finds no earlier one.
      for (int32_t k = menu.selected + 1; k < menu.item_count; ++k) {
        const char* p = menu.items[k];
        while (*p == ' ') ++p;
        if (rin_upper(*p) == static_cast<char>(c)) {
          if (enabled(k)) menu.selected = k;
          break;
        }
      }
      break;
  }
}

void rin_world_key(M68ReplicaModule* m, uint8_t c) {
  M68ReplicaTrack& t = m->track;
  const M68ReplicaWindow* slot = m68_replica_find_window(m, static_cast<uint16_t>(t.window));
  const int32_t row = slot != nullptr ? slot->world_row : 0;
  if (c == kRinUp) {
    if (t.choice > 0) --t.choice;
  } else if (c == kRinDown) {
    if (t.choice < 2) ++t.choice;
  } else if (c == kRinEnter || c == kRinSpace) {
    // Each row has four control ids: three answers from 803 and the F1 control at 806. Row 2 with
    // choice 1 gives 803 + 1 + 8 = 812.
    m68_replica_make_action(m, t.choice, 803 + t.choice + 4 * row, 0, kM68ActionDelayUs);
  } else if (c == kRinF1) {
    m68_replica_make_action(m, 0, 806 + 4 * row, 0, 0);
  } else if (c == kRinEscape) {
    m68_replica_click_now(m, m68_replica_find_button(m, static_cast<uint16_t>(t.window)));
  }
}

// The keys move only the replica's highlight in the slot. The game's list box is brought to the
// same item later by rin_list_step, once Enter or Space has made an action.
void rin_list_key(M68ReplicaModule* m, M68ReplicaWindow* slot, uint8_t c) {
  M68ReplicaTrack& t = m->track;
  int32_t& item = slot->list_item;
  switch (c) {
    case kRinUp:
      if (item > 0) --item;
      break;
    case kRinDown:
      if (item + 1 < t.list_count) ++item;
      break;
    case kRinPageUp:
      item = item - t.list_rows < 0 ? 0 : item - t.list_rows;
      break;
    case kRinPageDown:
      // Stops at the last item. In an empty list the result is -1, and an action with that item
      // counts as no action.
      item = item + t.list_rows > t.list_count - 1 ? t.list_count - 1 : item + t.list_rows;
      break;
    case kRinHome:
      item = 0;
      break;
    case kRinEnd:
      item = t.list_count - 1;
      break;
    case kRinEnter:
    case kRinSpace: m68_replica_make_action(m, item, 101, 0, kM68ActionDelayUs); break;
    case kRinEscape: m68_replica_click_now(m, m68_replica_find_button(m, static_cast<uint16_t>(t.window))); break;
    default:
      break;
  }
}

// A button's mnemonic: the character after its first "&", else its first.
char rin_mnemonic(uint16_t control) {
  W16WindowInfo info{};
  if (m68_game_reads.window_info(control, &info) == 0) return '\0';
  // "E&xit" gives X. An unreadable control gives '\0'.
  const char* amp = std::strchr(info.text, '&');
  return rin_upper(amp != nullptr ? amp[1] : info.text[0]);
}

// The tests go from the special boxes to the general one, and each returns, so a key has one
// meaning per box. Reached for a key's first press, with no action pending.
void rin_box_key(M68ReplicaModule* m, uint8_t c) {
  M68ReplicaTrack& t = m->track;
  const uint16_t window = static_cast<uint16_t>(t.window);
  M68ReplicaWindow* slot = m68_replica_find_window(m, window);
  if (t.box == kM68BoxChoices) {
    rin_choice_key(m, c);
    return;
  }
  if (t.box == kM68BoxWorld) {
    rin_world_key(m, c);
    return;
  }
  if (t.box == kM68BoxDialog && slot != nullptr && slot->note_kind != 0) {
    // Any key moves a note on, except the page keys while the note has page buttons to press.
    if ((c == kRinPageUp || c == kRinPageDown) &&
        (rin_first_hit(m, kM68HitBack) >= 0 || rin_first_hit(m, kM68HitMore) >= 0)) {
      rin_press_first(m, c == kRinPageUp ? kM68HitBack : kM68HitMore);
    } else {
      m68_replica_note_advance(m, slot);
    }
    return;
  }
  // A list takes the keys before the rules of its box do, so a research or stack box with a list
  // behaves like a list dialog.
  if ((t.box == kM68BoxDialog || t.box == kM68BoxResearch || t.box == kM68BoxStack) && t.list_box != 0 &&
      slot != nullptr) {
    rin_list_key(m, slot, c);
    return;
  }
  if (t.box == kM68BoxResearch) {
    // Any key answers the research box, but only while the game waits there; otherwise the key is
    // swallowed.
    if (t.research_wait != 0) m68_replica_make_action(m, 0, -3, 0, 0);
    return;
  }
  if (t.box == kM68BoxStack && (c == kRinUp || c == kRinDown) && slot != nullptr) {
    int32_t& row = slot->list_item;
    if (row < 0) row = 0;
    if (c == kRinUp && row > 0) --row;
    if (c == kRinDown) ++row;
    // The new row becomes an action only if a unit with that number was drawn.
    for (int32_t i = 0; i < t.hit_count; ++i) {
      if (t.hits[i].kind == kM68HitUnit && t.hits[i].value == row) {
        m68_replica_make_action(m, row, -2, 0, 0);
        break;
      }
    }
    return;
  }
  // In this state any key without another meaning here works like Enter.
  const bool own_text = slot != nullptr && slot->text_state == 2;
  if (c == kRinPageUp || c == kRinPageDown) {
    rin_press_first(m, c == kRinPageUp ? kM68HitBack : kM68HitMore);
  } else if (c == kRinEscape) {
    const uint16_t cancel = m68_replica_find_button(m, window);
    if (cancel != 0) {
      m68_replica_click_now(m, cancel);
    } else {
      // Without a cancel button the game gets a key instead: Enter for a text of its own, Escape
      // for other dialogs.
      m68_replica_make_action(m, 0, own_text ? -3 : -4, 0, 0);
    }
  } else if (c == kRinEnter || c == kRinSpace || own_text) {
    const uint16_t ok = m68_replica_find_child_id(window, 101);
    if (ok != 0) {
      m68_replica_click_now(m, ok);
    } else {
      m68_replica_make_action(m, 0, -3, 0, 0);
    }
  } else {
    // Goes by the hits and not by the dialog's children, so in the bevelled box only the buttons
    // of the shown action page answer to their letter.
    for (int32_t i = 0; i < t.hit_count; ++i) {
      if (t.hits[i].kind == kM68HitButton && rin_mnemonic(t.hits[i].control) == static_cast<char>(c)) {
        m68_replica_press_hit(m, i);
        break;
      }
    }
  }
}

// A press on the edit field: the game's caret between the characters under the press.
int32_t rin_edit_press(M68ReplicaModule* m, const InputEvent* ev, InputEvent* out, int32_t capacity) {
  M68ReplicaTrack& t = m->track;
  int32_t p = t.char_first;
  while (p < t.char_count && p + 1 < 256 && 2 * ev->x >= t.char_x[p] + t.char_x[p + 1]) ++p;
  const uint16_t edit = static_cast<uint16_t>(t.edit);
  int16_t x = 0, y = 0;
  if (m68_game_reads.edit_caret(edit, p, &x, &y) != 0) {
    // Clearing press_hit keeps the release from pressing the field as if it were a button.
    t.press_hit = -1;
    return m68_replica_click_in_window(edit, x, y, out, capacity);
  }
  // The game gives no point for this position, so the click goes to the start of the text and a
  // caret action (-6) walks the rest with arrow keys.
  if (m68_game_reads.edit_caret(edit, 0, &x, &y) == 0) return 0;
  const int32_t n = m68_replica_click_in_window(edit, x, y, out, capacity);
  if (n != 0) {
    m68_replica_make_action(m, p, -6, -2, 0);
    // Set after m68_replica_make_action, which does not fill this field. rin_caret_step drops the
    // walk if the field has changed.
    t.action.edit = t.edit;
    t.press_hit = -1;
  }
  return n;
}

// Mostly just remembers the press; a button acts on release, in m68_replica_input. Notes, the
// right button and the edit field are answered at once.
int32_t rin_press_event(M68ReplicaModule* m, const InputEvent* ev, int32_t h, InputEvent* out, int32_t capacity) {
  M68ReplicaTrack& t = m->track;
  const int32_t bit = rin_bit(ev->kind);
  // A second press of a button already held is ignored, so the first press stays the one that the
  // release is compared with.
  if ((t.buttons & bit) != 0) return 0;
  t.buttons |= bit;
  t.press_hit = h;
  t.press_window = t.window;
  t.press_box = t.box;
  t.press_menu_depth = t.menu_depth;
  M68ReplicaWindow* slot = m68_replica_find_window(m, static_cast<uint16_t>(t.window));
  const bool pending = t.action.item >= 0;
  // A click beside the note's own buttons moves it on at once. press_hit is cleared so that the
  // release does not act a second time.
  if (t.box == kM68BoxDialog && slot != nullptr && slot->note_kind != 0 &&
      (h < 0 || t.hits[h].kind == kM68HitWhole) && !pending) {
    m68_replica_note_advance(m, slot);
    t.press_hit = -1;
    return 0;
  }
  // The right button cancels a choice list, unless it forbids escape, and acts as F1 in the world
  // box. In other boxes it does nothing.
  if (ev->kind == kInputRightDown && !pending) {
    t.press_hit = -1;
    if (t.box == kM68BoxChoices) {
      const M68ReplicaMenu& menu = t.menus[t.menu_shown];
      if (menu.no_escape == 0) m68_replica_make_action(m, menu.selected, 102, 0, 0);
    } else if (t.box == kM68BoxWorld) {
      m68_replica_make_action(m, 0, 806 + 4 * (slot != nullptr ? slot->world_row : 0), 0, 0);
    }
    return 0;
  }
  if (h >= 0 && t.hits[h].kind == kM68HitEdit && capacity >= 3) return rin_edit_press(m, ev, out, capacity);
  return 0;
}

// The steps of an action while the game idles.
int32_t rin_world_step(M68ReplicaModule* m, M68ReplicaWindow* slot, InputEvent* out, int32_t capacity) {
  M68ReplicaTrack& t = m->track;
  M68ReplicaAction& a = t.action;
  const uint16_t window = static_cast<uint16_t>(t.window);
  // 806 + 4 * row leaves 2 when divided by 4, and the answers 803 to 805 leave 3, 0 and 1. This
  // picks out the F1 control, which needs one click and no answer to wait for.
  if (a.code % 4 == 2) {
    a.item = -1;
    return m68_click_control(m68_replica_find_child_id(window, static_cast<uint16_t>(a.code)), out, capacity);
  }
  if (a.phase == 0) {
    const int32_t n =
        m68_click_control(m68_replica_find_child_id(window, static_cast<uint16_t>(a.code)), out, capacity);
    // When no event could be made the phase stays 0 and the click is tried again on the next poll.
    if (n != 0) {
      a.phase = 1;
      a.stamp = t.draw_count;
    }
    return n;
  }
  int32_t ok = 1;
  // The game keeps one 16-bit answer per row, hence the offset of two bytes each. The step waits
  // until that answer is the wanted one and the game has drawn since the click.
  const int32_t answer =
      m68_read16_ok(m68_far_add(t.world_choices, static_cast<uint16_t>(2 * slot->world_row)), &ok);
  if (ok == 0 || answer != a.item || t.draw_count == a.stamp) return 0;
  a.item = -1;
  // Rows 0 to 2 lead on to the next row, with the middle choice preselected; after row 3 the box
  // is confirmed through control 101.
  if (slot->world_row < 3) {
    ++slot->world_row;
    t.choice = 1;
    return 0;
  }
  return m68_click_control(m68_replica_find_child_id(window, 101), out, capacity);
}

int32_t rin_choice_step(M68ReplicaModule* m, InputEvent* out, int32_t capacity) {
  M68ReplicaTrack& t = m->track;
  M68ReplicaAction& a = t.action;
  const M68ReplicaMenu& menu = t.menus[t.menu_shown];
  const bool few = capacity < 2;
  if (menu.live == 0) return 0;
  // The game's selection is brought to the item first, and only then is the action's control
  // pressed. A menu without items skips this part.
  if (menu.item_count > 0 && menu.game_selection != a.item) {
    // After a step, wait until the game has polled its keys again and its selection has moved.
    // Sending sooner could overshoot the item.
    if (a.phase == 1 && (menu.key_polls == a.stamp || menu.game_selection == a.last)) return 0;
    int32_t n = 0;
    // Item 20 is clicked as control 520; item 21 is reached by sending the key "2" until the
    // selection matches.
    if (a.item <= kRinClickedChoices) {
      n = m68_click_control(m68_replica_find_child_id(menu.window, static_cast<uint16_t>(500 + a.item)), out, capacity);
    } else if (!few) {
      n = m68_make_key(out, capacity, '2', 0, '2');
    }
    if (n != 0) {
      a.phase = 1;
      a.stamp = menu.key_polls;
      a.last = menu.game_selection;
    }
    return n;
  }
  a.item = -1;
  const uint16_t control = m68_replica_find_child_id(menu.window, static_cast<uint16_t>(a.code));
  // A menu without a 102 control is left with the Escape key instead.
  if (control == 0 && a.code == 102) return few ? 0 : m68_make_key(out, capacity, kRinEscape, 0, kRinEscape);
  return m68_click_control(control, out, capacity);
}

int32_t rin_list_step(M68ReplicaModule* m, InputEvent* out, int32_t capacity) {
  M68ReplicaTrack& t = m->track;
  M68ReplicaAction& a = t.action;
  const uint16_t list = static_cast<uint16_t>(t.list_box);
  if (list == 0) {
    a.item = -1;
    return 0;
  }
  // Arrow keys reach the list only when it has the focus. One click near its corner asks for it,
  // and phase -2 waits for the result without clicking again.
  if (m68_game_reads.focus_window() != list) {
    if (a.phase == -2) return 0;
    const int32_t n = m68_replica_click_in_window(list, 4, 4, out, capacity);
    if (n != 0) {
      a.phase = -2;
      a.last = -999;
    }
    return n;
  }
  if (a.phase == -2) a.phase = 0;
  const int32_t selection = m68_game_reads.listbox_selection(list);
  // The game's selection is now the chosen item, so the confirming control can be clicked and the
  // action ends.
  if (selection == a.item) {
    a.item = -1;
    return m68_click_control(m68_replica_find_child_id(static_cast<uint16_t>(t.window), static_cast<uint16_t>(a.code)),
                             out, capacity);
  }
  int32_t n = 0;
  // Home first, then one arrow key at a time, each only after the selection has changed. From 5 to
  // 3 the list goes to 0, 1, 2 and 3.
  if (a.phase == 1) {
    if (selection == a.last) return 0;
    n = m68_make_key(out, capacity, selection < a.item ? kRinDown : kRinUp, 0, 0);
  } else {
    n = m68_make_key(out, capacity, kRinHome, 0, 0);
    a.phase = 1;
  }
  if (n != 0) a.last = selection;
  return n;
}

int32_t rin_caret_step(M68ReplicaModule* m, InputEvent* out, int32_t capacity, uint64_t now) {
  M68ReplicaTrack& t = m->track;
  M68ReplicaAction& a = t.action;
  W16EditInfo info{};
  // The walk is given up when the field has changed, can no longer be read, or has become shorter
  // than the wanted position.
  if (t.edit != a.edit || m68_game_reads.edit_info(static_cast<uint16_t>(a.edit), &info) == 0 ||
      a.item > info.length) {
    a.item = -1;
    return 0;
  }
  if (info.focus == 0) return 0;
  const int32_t caret = info.caret;
  // Phase -2 waits for the click that rin_edit_press sent to the start of the text. Counting from
  // an older caret would send arrows the wrong way.
  if (a.phase == -2) {
    if (caret != 0) return 0;
    a.phase = 0;
  }
  if (caret == a.item) {
    a.item = -1;
    return 0;
  }
  // The last arrow has not been taken yet; a second one now could carry the caret too far.
  if (a.phase == 1 && caret == a.last) return 0;
  if (capacity < 2) return 0;
  const int32_t n = m68_make_key(out, capacity, caret < a.item ? kRinRight : kRinLeft, 0, 0);
  a.last = caret;
  // At least 1 ms passes between two arrow keys.
  a.due = now + 1000;
  a.phase = 1;
  return n;
}

}  // namespace

// There is one pending action, and a new one replaces it. A negative item means none. A positive
// code is a control id; -2 clicks a unit row, -3 sends Enter, -4 sends Escape and -6 walks the
// edit caret. With phase -1 the code is itself the control's handle.
void m68_replica_make_action(M68ReplicaModule* m, int32_t item, int32_t code, int32_t phase, uint64_t delay_us) {
  if (m == nullptr) return;
  M68ReplicaTrack& t = m->track;
  const uint64_t now = rin_now(m);
  t.action.item = item;
  t.action.code = code;
  t.action.phase = phase;
  // A value that no selection has, so the first comparison with last cannot be taken for
  // "unchanged".
  t.action.last = -999;
  // m68_replica_poll_input drops the action as soon as another window is shown.
  t.action.window = t.window;
  t.action.stamp = t.draw_count;
  t.action.due = now + delay_us;
  // Counted from now and not from due, so the delay is part of the action's lifetime.
  t.action.deadline = now + kM68ActionLifeUs;
}

int32_t m68_replica_hit_at(const M68ReplicaModule* m, int32_t x, int32_t y) {
  if (m == nullptr) return -1;
  const M68ReplicaTrack& t = m->track;
  // Later hits lie on top of earlier ones, so the search runs backwards. Right and bottom edges
  // are excluded: x 10 with width 5 covers 10 to 14. Disabled hits are returned as well.
  for (int32_t i = (t.hit_count < kM68ReplicaHits ? t.hit_count : kM68ReplicaHits) - 1; i >= 0; --i) {
    const M68ReplicaHit& h = t.hits[i];
    if (x >= h.x && x < h.x + h.w && y >= h.y && y < h.y + h.h) return i;
  }
  return -1;
}

// Claims the repeats and the release of a key, and the moves and releases of a button, whose press
// this module took. They are wanted even after the box has closed, or the memories would stay set.
int32_t m68_replica_wants_input(const void* context, const InputEvent* ev) {
  const M68ReplicaModule* m = static_cast<const M68ReplicaModule*>(context);
  if (m == nullptr || ev == nullptr) return 0;
  const M68ReplicaTrack& t = m->track;
  const uint8_t c = static_cast<uint8_t>(ev->vk & 0xFF);
  if ((ev->kind == kInputKeyDown || ev->kind == kInputKeyUp) && (t.key_eaten[c] != 0 || t.key_passed[c] != 0))
    return 1;
  if ((ev->kind == kInputMouseMove || ev->kind == kInputLeftUp || ev->kind == kInputRightUp) && t.buttons != 0)
    return 1;
  return 0;
}

// Returns the number of events written for the game; 0 means that the event stops here. The order
// matters: memories of earlier presses come first, then open menus, then the shown box.
int32_t m68_replica_input(void* context, const InputEvent* ev, InputEvent* out, int32_t capacity) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr || ev == nullptr || (capacity > 0 && out == nullptr)) return 0;
  M68ReplicaTrack& t = m->track;
  const bool tagged = rin_tagged(m, ev);
  const bool outside = rin_pointer(ev->kind) && ev->character == kRinOutsideMark;
  int32_t h = tagged && rin_pointer(ev->kind) ? m68_replica_hit_at(m, ev->x, ev->y) : -1;
  const uint8_t c = static_cast<uint8_t>(ev->vk & 0xFF);

  // New typing or a new press ends a caret walk, whose arrow keys would otherwise mix with the
  // player's input. The release of Shift ends it too.
  if (t.action.item >= 0 && t.action.code == -6 &&
      (ev->kind == kInputKeyDown || ev->kind == kInputChar || rin_press(ev->kind) ||
       (ev->kind == kInputKeyUp && c == kRinShift)))
    t.action.item = -1;
  if (ev->kind == kInputKeyUp) {
    // The game saw this key go down and must see it come up, even if another box is shown by now.
    if (t.key_passed[c] != 0) {
      t.key_passed[c] = 0;
      t.key_window[c] = t.key_edit[c] = 0;
      t.key_box[c] = 0;
      if (capacity < 1) {
        t.key_eaten[c] = 0;
        return 0;
      }
      return rin_pass(ev, out, capacity);
    }
    t.key_eaten[c] = 0;
    return 0;
  }
  if (ev->kind == kInputKeyDown && t.key_passed[c] != 0) {
    // A repeat goes on only to the place that got the press. For a menu this means the same menu
    // stamp, for other boxes the same edit field. When it no longer matches, the repeat is dropped
    // and not taken for a new press.
    const bool same_box = t.key_box[c] == kM68BoxMenus ? t.key_menu_stamp[c] == t.menu_events : t.key_edit[c] == t.edit;
    if (t.shown == 1 && t.key_window[c] == t.window && t.key_box[c] == t.box && same_box && rin_scene_shown(m) &&
        rin_own_presentation(m) && rin_window_active(m))
      return rin_pass(ev, out, capacity);
    return 0;
  }
  if (ev->kind == kInputKeyDown && t.key_eaten[c] != 0) return 0;
  if (ev->kind == kInputMouseMove && t.drag_flags != 0) {
    uint16_t owner = 0;
    const int32_t b = (t.buttons & 1) != 0 ? 0 : (t.buttons & 2) != 0 ? 1 : -1;
    // With a button held, the move counts only while the menu it was pressed on is still open,
    // unchanged and active. With none held, the game's menu must belong to the shown window.
    if (b >= 0) {
      const uint16_t drag = static_cast<uint16_t>(t.drag_window[b]);
      if ((t.drag_flags & (1 << b)) == 0 || t.drag_stamp[b] == 0 || !rin_menu_window(&owner) || drag == 0 ||
          owner != drag || t.menu_events != t.drag_stamp[b] || m68_window_is_active(drag) == 0)
        return 0;
    } else if (!(t.shown == 1 && t.box == kM68BoxMenus && rin_window_active(m) && rin_menu_window(&owner) &&
                 owner != 0 && owner == static_cast<uint16_t>(t.window) && t.menu_events != 0)) {
      return 0;
    }
  }
  if ((ev->kind == kInputLeftUp || ev->kind == kInputRightUp) && (t.drag_flags & rin_bit(ev->kind)) != 0) {
    const int32_t bit = rin_bit(ev->kind), b = bit - 1;
    const int16_t drag = t.drag_window[b];
    const int32_t stamp = t.drag_stamp[b];
    // The drag is forgotten before the capacity test, so a full buffer cannot leave the button
    // held.
    t.buttons &= ~bit;
    t.drag_flags &= ~bit;
    t.drag_window[b] = 0;
    t.drag_stamp[b] = 0;
    if (capacity < 1) return 0;
    // The release lands on an item only if the same menu is still shown and unchanged. Otherwise
    // it goes to (-1, -1), so the game ends its drag without choosing.
    const bool centred = t.box == kM68BoxMenus && rin_acts(m) && tagged && drag == t.window &&
                         stamp == t.menu_events && h >= 0 && !outside;
    return rin_pass_at(m, ev, centred ? h : -1, out);
  }
  // The menu is run by the game itself, so keys and pointer go straight on, with points moved from
  // the replica's items to the game's.
  if (t.box == kM68BoxMenus && rin_acts(m)) {
    if (ev->kind == kInputKeyDown) {
      rin_remember_key(t, c, 0, kM68BoxMenus);
      return rin_pass(ev, out, capacity);
    }
    if (!rin_pointer(ev->kind)) return rin_pass(ev, out, capacity);
    if (tagged && ev->y >= 0 && ev->y <= 7) h = rin_title_hit(m, ev->x);
    if (rin_press(ev->kind)) t.buttons |= rin_bit(ev->kind);
    if (ev->kind == kInputLeftUp) t.buttons &= ~1;
    if (ev->kind == kInputRightUp) t.buttons &= ~2;
    // Comes after the button memory is updated, so a release outside still counts as one.
    if (capacity < 1 || outside) return 0;
    rin_pass_at(m, ev, h, out);
    // The window and stamp noted here let later moves and the release be matched with this very
    // menu.
    if (rin_press(ev->kind)) {
      const int32_t bit = rin_bit(ev->kind);
      t.drag_flags |= bit;
      t.drag_window[bit - 1] = t.window;
      t.drag_stamp[bit - 1] = t.menu_events;
    }
    return 1;
  }
  if (ev->kind == kInputLeftUp || ev->kind == kInputRightUp) {
    const int32_t bit = rin_bit(ev->kind);
    const bool held = (t.buttons & bit) != 0;
    if (outside) {
      t.buttons = 0;
      t.press_hit = -1;
      return 0;
    }
    t.buttons &= ~bit;
    // A hit is pressed only when press and release meet on the same one, in the same window, box
    // and menu depth, with no other button down and no action pending. A press can thus be taken
    // back by sliding off.
    if (held && t.press_hit >= 0 && t.press_hit == h && t.shown == 1 && rin_scene_shown(m) && t.buttons == 0 &&
        (ev->buttons & bit) == 0 && t.press_window == t.window && t.press_box == t.box &&
        t.press_menu_depth == t.menu_depth && rin_own_presentation(m) && rin_window_active(m) && t.action.item < 0)
      m68_replica_press_hit(m, h);
    t.press_hit = -1;
    return 0;
  }
  if (!rin_acts(m)) return 0;
  if (t.box == kM68BoxChoices && t.menus[t.menu_shown].live == 0) return 0;
  // During the fade keys are marked as eaten and buttons as held, so a key kept down does not
  // start acting when the fade ends.
  if (t.box == kM68BoxResearch && t.fade_running != 0) {
    if (ev->kind == kInputKeyDown) t.key_eaten[c] = 1;
    if (rin_press(ev->kind)) t.buttons |= rin_bit(ev->kind);
    t.press_hit = -1;
    return 0;
  }
  if (ev->kind == kInputMouseMove) {
    // Dragging with the left button held moves the highlight along the choices; disabled ones
    // leave it where it was.
    if ((t.buttons & 1) != 0 && t.box == kM68BoxChoices && h >= 0 && t.hits[h].kind == kM68HitChoice &&
        t.hits[h].disabled == 0)
      t.menus[t.menu_shown].selected = t.hits[h].value;
    return 0;
  }
  if (t.edit != 0 && (ev->kind == kInputKeyDown || ev->kind == kInputChar)) {
    if (ev->kind == kInputChar) return rin_pass(ev, out, capacity);
    // Inside the entry box Escape presses the dialog's cancel button. The key is eaten, so the
    // game sees neither the press nor the release.
    if (c == kRinEscape && t.entry_depth > 0) {
      t.key_eaten[kRinEscape] = 1;
      const uint16_t cancel = m68_replica_find_child_id(static_cast<uint16_t>(t.window), 102);
      if (cancel != 0) m68_replica_click_now(m, cancel);
      return 0;
    }
    rin_remember_key(t, c, t.edit, t.box);
    return rin_pass(ev, out, capacity);
  }
  if (ev->kind == kInputKeyDown) {
    if (t.key_eaten[c] != 0) return 0;
    // Marked before the tests below, so a key pressed during a pending action is used up and its
    // repeats do not act later.
    t.key_eaten[c] = 1;
    if (t.action.item >= 0 || c == kRinShift || c == kRinCtrl || c == kRinAlt || c == kRinCapsLock || c == kRinNumLock)
      return 0;
    rin_box_key(m, c);
    return 0;
  }
  if (rin_press(ev->kind)) return rin_press_event(m, ev, h, out, capacity);
  return 0;
}

// Called while the game idles and carries out at most one step of the pending action. The step
// functions keep their place in phase, stamp and last between calls.
int32_t m68_replica_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr || out == nullptr) return 0;
  M68ReplicaTrack& t = m->track;
  M68ReplicaAction& a = t.action;
  if (a.item < 0) return 0;
  const uint64_t now = rin_now(m);
  // An action does not outlive its box: another window, scene or presentation, a window no longer
  // active or the deadline ends it.
  if (t.shown == 0 || !rin_scene_shown(m) || !rin_own_presentation(m) || t.window != a.window ||
      !rin_window_active(m) || now >= a.deadline) {
    a.item = -1;
    return 0;
  }
  if (now < a.due) return 0;
  const bool few = capacity < 2;
  // Tested before the general codes because the caret walk has its own phases and needs no list or
  // menu.
  if (a.code == -6) return rin_caret_step(m, out, capacity, now);
  if (a.phase == -1) {
    a.item = -1;
    return m68_click_control(static_cast<uint16_t>(a.code), out, capacity);
  }
  if (a.code == -3 || a.code == -4) {
    a.item = -1;
    if (few) return 0;
    return a.code == -3 ? m68_make_key(out, capacity, kRinEnter, 0, kRinEnter)
                        : m68_make_key(out, capacity, kRinEscape, 0, kRinEscape);
  }
  if (a.code == -2) {
    const int32_t row = a.item;
    a.item = -1;
    // Unit rows are 33 pixels apart in the game's window: row 2 is clicked at y 87.
    return m68_replica_click_in_window(static_cast<uint16_t>(t.window), 8, 21 + 33 * row, out, capacity);
  }
  if (t.box == kM68BoxWorld) {
    M68ReplicaWindow* slot = m68_replica_find_window(m, static_cast<uint16_t>(t.window));
    if (slot == nullptr) {
      a.item = -1;
      return 0;
    }
    return rin_world_step(m, slot, out, capacity);
  }
  if (t.box == kM68BoxChoices) return rin_choice_step(m, out, capacity);
  // Control codes in the remaining boxes belong to a list; when there is none, rin_list_step ends
  // the action.
  return rin_list_step(m, out, capacity);
}

// Names the window and menu stamp that a move or release belongs to. A held button answers from
// its recorded drag, otherwise the menu now shown does. 0 when the game's menu is closed, changed
// or owned by another window.
int32_t m68_replica_press_target(const void* context, const InputEvent* ev, uint16_t* window, int32_t* stamp) {
  const M68ReplicaModule* m = static_cast<const M68ReplicaModule*>(context);
  if (m == nullptr || ev == nullptr || window == nullptr || stamp == nullptr) return 0;
  const M68ReplicaTrack& t = m->track;
  if (ev->kind != kInputMouseMove && ev->kind != kInputLeftUp && ev->kind != kInputRightUp) return 0;
  int32_t bit = 0;
  if (ev->kind == kInputLeftUp) bit = 1;
  if (ev->kind == kInputRightUp) bit = 2;
  // The left button is asked first when both are held.
  if (ev->kind == kInputMouseMove) bit = (t.buttons & 1) != 0 ? 1 : (t.buttons & 2) != 0 ? 2 : 0;
  uint16_t owner = 0;
  if (bit != 0 && (t.buttons & bit) != 0) {
    const int32_t b = bit - 1;
    const uint16_t drag = static_cast<uint16_t>(t.drag_window[b]);
    if ((t.drag_flags & bit) == 0 || t.drag_stamp[b] == 0 || !rin_menu_window(&owner) || owner != drag ||
        t.menu_events != t.drag_stamp[b] || m68_window_is_active(drag) == 0)
      return 0;
    *window = drag;
    *stamp = t.drag_stamp[b];
    return drag != 0 ? 1 : 0;
  }
  if (t.shown == 1 && t.box == kM68BoxMenus && rin_window_active(m) && rin_menu_window(&owner) &&
      owner == static_cast<uint16_t>(t.window)) {
    *window = static_cast<uint16_t>(t.window);
    *stamp = t.menu_events;
    return *window != 0 && *stamp != 0 ? 1 : 0;
  }
  return 0;
}

// Forgets one button's press and drag after its release; the other button's memory is kept.
void m68_replica_press_clear(void* context, const InputEvent* ev) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr || ev == nullptr) return;
  M68ReplicaTrack& t = m->track;
  if (ev->kind != kInputLeftUp && ev->kind != kInputRightUp) return;
  const int32_t bit = rin_bit(ev->kind);
  t.drag_flags &= ~bit;
  t.buttons &= ~bit;
  t.drag_window[bit - 1] = 0;
  t.drag_stamp[bit - 1] = 0;
}

// Only translates the point into the game's menu and leaves the button and drag memories as they
// are. The menu must be unchanged since menu_stamp, as older hits could point at the wrong item.
int32_t m68_replica_route_press(void* context, const InputEvent* ev, InputEvent* out, int32_t capacity) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr || ev == nullptr || out == nullptr || capacity < 1) return 0;
  const M68ReplicaTrack& t = m->track;
  uint16_t owner = 0;
  if (!rin_tagged(m, ev) || (rin_pointer(ev->kind) && ev->character == kRinOutsideMark) || t.shown != 1 ||
      t.box != kM68BoxMenus || !rin_scene_shown(m) || !rin_own_presentation(m) || !rin_window_active(m) ||
      t.menu_events != t.menu_stamp || !rin_menu_window(&owner) || owner != static_cast<uint16_t>(t.window))
    return 0;
  const int32_t h = ev->y >= 0 && ev->y <= 7 ? rin_title_hit(m, ev->x) : m68_replica_hit_at(m, ev->x, ev->y);
  return rin_pass_at(m, ev, h, out);
}

// Answers 1 for a shown dialog whose slot is a note, whatever its name suggests; a list box plays
// no part in the test.
int32_t m68_replica_list_open(const void* context) {
  const M68ReplicaModule* m = static_cast<const M68ReplicaModule*>(context);
  if (m == nullptr || m->track.shown != 1 || m->track.box != kM68BoxDialog) return 0;
  const M68ReplicaWindow* slot =
      m68_replica_find_window(const_cast<M68ReplicaModule*>(m), static_cast<uint16_t>(m->track.window));
  return slot != nullptr && slot->note_kind != 0 ? 1 : 0;
}
