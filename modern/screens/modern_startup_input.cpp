// The Modern startup's input. Keys that the startup takes are remembered from their key down to
// their key up in one of two tables, so the game never sees a key up without its key down; a
// choice on the startup's menus waits as a pending choice until the game's own menu is there to
// take it, and the producer then moves the game's menu with clicks at its controls' centres.
#include "modern/screens/modern_startup_input.h"

#include <algorithm>

#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_menu.h"
#include "modern/screens/modern_startup_pages.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "present/game_screens.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "w16/gdi/w16_region.h"
#include "w16/user/w16_observer_queries.h"

namespace {

constexpr uint16_t kMsinVkTab = 9, kMsinVkEnter = 13, kMsinVkEscape = 27, kMsinVkSpace = 32;
constexpr uint16_t kMsinVkPageUp = 33, kMsinVkPageDown = 34, kMsinVkEnd = 35, kMsinVkHome = 36;
constexpr uint16_t kMsinVkLeft = 37, kMsinVkUp = 38, kMsinVkRight = 39, kMsinVkDown = 40;
constexpr uint16_t kMsinScanEnter = 0x1C, kMsinScanEscape = 0x01;
// The target value that marks a pointer event as given in canvas coordinates; msin_pass clears it
// before an event goes on to the game.
constexpr uint8_t kMsinCanvasStamp = 8;
// Bounds the walk over sibling windows in modern_startup_find_control, so a broken or circular
// chain cannot hang it.
constexpr int32_t kMsinControlsLooked = 128;
constexpr uint16_t kMsinOk = 101, kMsinCancel = 102, kMsinFirstRadio = 803;

// The game's calls that open its side dialogs, each by the call site in its title menu (the save
// dialog by its call in the game's menu).
constexpr uint32_t kMsinCustomReturn = 0x11E00826, kMsinFameReturn = 0x11E00847;
constexpr uint32_t kMsinLoadReturn = 0x11E00807, kMsinSaveReturn = 0x1198017D;
constexpr uint16_t kMsinTemplateCustom = 143, kMsinTemplateFame = 148;

// These two wrappers give the core queries the signatures the service table needs; the rest of the
// code reaches windows through that table.
int32_t msin_window_info(uint16_t window, W16WindowInfo* out) { return core_window_info(window, out); }
int32_t msin_client_region(uint16_t window, W16Region* out) { return core_client_region(window, out); }

ModernStartupState& msin_state() { return modern_startup_state(); }

// Shift, Ctrl, Alt, Caps Lock, the two Windows keys and Num Lock. Pressing one of these alone does
// not count as a wish to skip or close.
bool msin_modifier(uint16_t vk) {
  return vk == 16 || vk == 17 || vk == 18 || vk == 20 || vk == 91 || vk == 92 || vk == 144;
}

// Cuts the key code to a byte, so that it can index the held-key tables within 0 to 255.
uint8_t msin_vk(const InputEvent& e) { return static_cast<uint8_t>(e.vk); }

// A pointer event whose position lies in the startup's canvas.
bool msin_on_canvas(const InputEvent& e) { return e.target == kMsinCanvasStamp && e.character != 1; }

// A key down while the same key is still held down on the startup.
bool msin_repeat(const ModernStartupInput& in, const InputEvent& e) {
  // Ask this before msin_swallow_key or msin_pass_key: both mark the key as held, after which a
  // first press would look like a repeat.
  return in.swallowed[msin_vk(e)] != 0 || in.passed[msin_vk(e)] != 0;
}

int32_t msin_pass(const InputEvent& e, InputEvent* out) {
  out[0] = e;
  out[0].target = 0;
  return 1;
}

// Records the key down as the game's, clearing the other table so a key is never in both.
// modern_startup_input later uses the mark to send the key up the same way.
int32_t msin_pass_key(ModernStartupInput& in, const InputEvent& e, InputEvent* out) {
  if (e.kind == kInputKeyDown) {
    in.swallowed[msin_vk(e)] = 0;
    in.passed[msin_vk(e)] = 1;
  }
  return msin_pass(e, out);
}

// The counterpart for keys the startup keeps. Returning 0 means no event for the game; a character
// event is dropped without being recorded, as it has no key up.
int32_t msin_swallow_key(ModernStartupInput& in, const InputEvent& e) {
  if (e.kind == kInputKeyDown) {
    in.passed[msin_vk(e)] = 0;
    in.swallowed[msin_vk(e)] = 1;
  }
  return 0;
}

int32_t msin_press_key(uint16_t vk, uint16_t scan, uint16_t character, InputEvent* out, int32_t capacity) {
  // Both halves or nothing: a lone key down would leave the key held in the game.
  if (capacity < 2) return 0;
  // The high bit marks a key down that carries its character, the same bit msin_name_input tests.
  // Enter therefore travels as 0x800D, and its key up carries no character.
  out[0] = InputEvent{kInputKeyDown, vk, scan, static_cast<uint16_t>(character | 0x8000u), 0, 0, 0, 0, 0};
  out[1] = out[0];
  out[1].kind = kInputKeyUp;
  out[1].character = 0;
  return 2;
}
int32_t msin_enter(InputEvent* out, int32_t capacity) {
  return msin_press_key(kMsinVkEnter, kMsinScanEnter, 13, out, capacity);
}
int32_t msin_escape(InputEvent* out, int32_t capacity) {
  return msin_press_key(kMsinVkEscape, kMsinScanEscape, 27, out, capacity);
}

// ---- the views' geometry

bool msin_name_page(const ModernStartupState& s) { return s.page_kind == 3 || s.page_kind == 4; }

// The items a menu page offers: five on the first two, the tribes the competition leaves on the
// third, fewer when the game's menu shows fewer controls.
int32_t msin_page_items(const ModernStartupState& s) {
  // The count follows from the page and the answer given on the first step, then is lowered to the
  // controls the game's open menu really has, so the highlight cannot run past them.
  int32_t n = mstart_page_item_count(static_cast<uint32_t>(s.page_kind), s.phase.setup.step1_answer);
  const GamePhaseRecord& p = s.phase;
  if (n > 0 && p.menu_open != 0 && p.menu_kind == 2 && p.control_count > 0 && p.control_count < n)
    n = p.control_count;
  return n;
}

int32_t msin_name_length(const ModernStartupState& s) {
  int32_t n = 0;
  while (n < 255 && s.phase.setup.name_text[n] != 0) ++n;
  return n;
}

// The name as the game's edit would keep it after a typed character replaced the selection.
int32_t msin_name_kept(const ModernStartupState& s) {
  // The selection may run backwards and may reach past the text, so its ends are swapped and
  // clamped first. A name of 30 with 10 to 5 selected keeps 25.
  const int32_t n = msin_name_length(s);
  int32_t lo = s.phase.setup.selection_low, hi = s.phase.setup.selection_high;
  if (lo > hi) std::swap(lo, hi);
  lo = std::clamp(lo, 0, n);
  hi = std::clamp(hi, 0, n);
  return n - (hi - lo);
}

// Returns -1 when nothing is hit, and on name pages, which have no items. A cell of the custom
// view is packed as 3 * row + choice: row 2, choice 1 gives 7, and msin_release unpacks it by
// division and remainder.
int32_t msin_item_at(const ModernStartupState& s, int32_t x, int32_t y) {
  if (s.view == kStartupViewMenu) {
    for (int32_t i = 0; i < 6; ++i)
      if (mstart_point_in(mstart_menu_item_rect(i), x, y)) return i;
  } else if (s.view == kStartupViewPage && !msin_name_page(s)) {
    const int32_t n = msin_page_items(s);
    for (int32_t i = 0; i < n; ++i)
      if (mstart_point_in(mstart_page_item_rect(i, s.page_kind == 2 ? 1 : 0), x, y)) return i;
  } else if (s.view == kStartupViewCustom) {
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t c = 0; c < 3; ++c)
        if (mstart_point_in(mstart_custom_cell_rect(r, c), x, y)) return 3 * r + c;
  }
  return -1;
}

// Off the menu pages both buttons work. On them, button 2 needs a page to go back to, and button 3
// on a name page needs a name that is not empty.
bool msin_button_enabled(const ModernStartupState& s, int32_t button) {
  if (s.view != kStartupViewPage) return true;
  if (button == 2) return s.page_kind != 0;
  return !(msin_name_page(s) && msin_name_length(s) == 0);
}

// Tracks the pointer during a press. Leaving the pressed button or item clears its pressed look
// and coming back restores it, while the press itself stays with what was first hit.
void msin_pointer_update(ModernStartupState& s, int32_t x, int32_t y) {
  if (x != s.pointer_x || y != s.pointer_y) s.dirty = 1;
  s.pointer_x = x;
  s.pointer_y = y;
  s.pressed_inside =
      s.pressed_button != 0 && mstart_point_in(mstart_button_rect(s.pressed_button), x, y) ? 1 : 0;
  const int32_t under = msin_item_at(s, x, y);
  // Without a pressed item there is no hover at all, so moving over the items with no button down
  // highlights nothing.
  s.hover_item = s.pressed_item >= 0 && under == s.pressed_item ? under : -1;
}

// Only notes what was hit; the action waits for msin_release, so the player can still slide off to
// cancel.
void msin_press(ModernStartupState& s, const InputEvent& e) {
  s.input.pressed = 1;
  s.pressed_item = -1;
  s.pressed_button = 0;
  if (s.view == kStartupViewMenu) {
    if (mstart_point_in(mstart_button_rect(1), e.x, e.y)) s.pressed_button = 1;
  } else {
    for (int32_t b = 2; b <= 3; ++b)
      if (msin_button_enabled(s, b) && mstart_point_in(mstart_button_rect(b), e.x, e.y)) s.pressed_button = b;
  }
  // A button wins over an item. At most one of the two is recorded, and msin_release relies on
  // that to tell them apart.
  if (s.pressed_button == 0) s.pressed_item = msin_item_at(s, e.x, e.y);
  msin_pointer_update(s, e.x, e.y);
  s.dirty = 1;
}

int32_t msin_click_in(uint16_t parent, uint16_t id, InputEvent* out, int32_t capacity) {
  return modern_startup_click_control(modern_startup_find_control(parent, id), out, capacity);
}

// Acts when the release lands on what was pressed. The press is cleared in all cases, even off the
// canvas or with the startup hidden, or later moves would still be claimed as a drag.
int32_t msin_release(ModernStartupState& s, const InputEvent& e, InputEvent* out, int32_t capacity) {
  int32_t n = 0;
  s.input.pressed = 0;
  if (msin_on_canvas(e) && s.shown != 0) {
    const int32_t under = msin_item_at(s, e.x, e.y);
    const bool button_inside = s.pressed_button != 0 && mstart_point_in(mstart_button_rect(s.pressed_button), e.x, e.y);
    if (s.view == kStartupViewCustom) {
      if (button_inside) {
        // The custom view mirrors a live dialog of the game, so its buttons become clicks on that
        // dialog's own OK and Cancel.
        n = msin_click_in(static_cast<uint16_t>(s.custom_window), s.pressed_button == 3 ? kMsinOk : kMsinCancel, out,
                          capacity);
      } else if (s.pressed_button == 0 && s.pressed_item >= 0 && under == s.pressed_item) {
        n = modern_startup_custom_choose(under / 3, under % 3, out, capacity);
      }
    } else if (s.pressed_button == 0) {
      if (s.pressed_item >= 0 && under == s.pressed_item) {
        // The highlight must move first, since modern_startup_activate takes its choice from the
        // highlight.
        modern_startup_set_highlight(under);
        // A single click only selects; a second on the same item within the double-click time
        // activates. The remembered item is then reset to -1, so a third quick click starts a new
        // pair instead of activating again.
        if (under == s.last_clicked_item && s.now_ms - s.input.last_click_ms < kStartupDoubleClickMs) {
          modern_startup_activate();
          s.last_clicked_item = -1;
        } else {
          s.last_clicked_item = under;
          s.input.last_click_ms = s.now_ms;
        }
      }
    } else if (button_inside) {
      if (s.pressed_button == 1) {
        modern_startup_activate();
      } else if (s.pressed_button == 2) {
        n = modern_startup_go_back(out, capacity);
      } else if (!msin_name_page(s)) {
        // On a menu page button 3 queues the highlighted choice. A name page has no choice to
        // queue, so there the game's edit gets an Enter instead.
        modern_startup_activate();
      } else if (msin_name_length(s) > 0) {
        n = msin_enter(out, capacity);
      }
    }
  }
  s.pressed_button = 0;
  s.pressed_inside = 0;
  s.pressed_item = -1;
  s.hover_item = -1;
  s.dirty = 1;
  return n;
}

// Keys on the title menu and the menu pages.
int32_t msin_menu_keys(ModernStartupState& s, const InputEvent& e, InputEvent* out, int32_t capacity) {
  ModernStartupInput& in = s.input;
  const bool repeat = msin_repeat(in, e);
  msin_swallow_key(in, e);
  const bool title = s.view == kStartupViewMenu;
  const int32_t n = title ? 6 : msin_page_items(s);
  // With no items there is nothing to move to, and the remainder by n below would divide by zero.
  if (n == 0) return 0;
  const int32_t h = title ? s.menu_highlight : s.page_highlight;
  switch (e.vk) {
    case kMsinVkEnter:
    case kMsinVkSpace:
      // A held key repeats its key down; acting on the first alone keeps one press from also
      // answering the next page.
      if (!repeat) modern_startup_activate();
      return 0;
    case kMsinVkEscape:
      return !title && !repeat ? modern_startup_go_back(out, capacity) : 0;
    case kMsinVkPageUp:
    case kMsinVkHome:
      modern_startup_set_highlight(0);
      return 0;
    case kMsinVkPageDown:
    case kMsinVkEnd:
      modern_startup_set_highlight(n - 1);
      return 0;
    case kMsinVkLeft:
    case kMsinVkUp:
      // Wraps at both ends. With five items, up from 0 goes to 4, and down from 4 gives (4 + 1) %
      // 5 = 0.
      modern_startup_set_highlight(h <= 0 ? n - 1 : h - 1);
      return 0;
    case kMsinVkRight:
    case kMsinVkDown:
      modern_startup_set_highlight((h + 1) % n);
      return 0;
    default:
      break;
  }
  static constexpr char kLetters[6] = {'N', 'L', 'E', 'C', 'H', 'Q'};
  if (!title || repeat) return 0;
  for (int32_t i = 0; i < 6; ++i) {
    // Virtual key codes of letters equal their capital ASCII codes, so the key matches whatever
    // the Shift state. The letters stand in the order of the title items.
    if (e.vk == static_cast<uint16_t>(kLetters[i])) {
      modern_startup_set_highlight(i);
      modern_startup_activate();
    }
  }
  return 0;
}

// Up, Down and Tab change just the startup's current row. Left and Right also click the game's
// radio button, so the dialog's settings follow what is shown.
int32_t msin_custom_keys(ModernStartupState& s, const InputEvent& e, InputEvent* out, int32_t capacity) {
  ModernStartupInput& in = s.input;
  const bool repeat = msin_repeat(in, e);
  msin_swallow_key(in, e);
  const int32_t r = std::clamp(s.custom_row, 0, 3);
  const int32_t c = s.custom_choice[r];
  const auto window = static_cast<uint16_t>(s.custom_window);
  switch (e.vk) {
    case kMsinVkTab:
    case kMsinVkDown:
      s.custom_row = (r + 1) % 4;
      s.dirty = 1;
      return 0;
    case kMsinVkUp:
      s.custom_row = r == 0 ? 3 : r - 1;
      s.dirty = 1;
      return 0;
    case kMsinVkLeft:
      // Choices stop at the ends instead of wrapping, unlike the rows. A held arrow key may step
      // on, since repeats are not filtered here.
      return c > 0 ? modern_startup_custom_choose(r, c - 1, out, capacity) : 0;
    case kMsinVkRight:
      return c <= 1 ? modern_startup_custom_choose(r, c + 1, out, capacity) : 0;
    case kMsinVkEnter:
    case kMsinVkSpace:
      return repeat ? 0 : msin_click_in(window, kMsinOk, out, capacity);
    case kMsinVkEscape:
      return repeat ? 0 : msin_click_in(window, kMsinCancel, out, capacity);
    default:
      return 0;
  }
}

// The text itself lives in the game's edit control, so typing is passed through, and this method
// only filters what could upset the page.
int32_t msin_name_input(ModernStartupState& s, const InputEvent& e, InputEvent* out, int32_t capacity) {
  ModernStartupInput& in = s.input;
  if (e.kind == kInputLeftDown) {
    msin_press(s, e);
    return 0;
  }
  if (e.kind == kInputKeyDown && e.vk == kMsinVkEscape) {
    const bool repeat = msin_repeat(in, e);
    msin_swallow_key(in, e);
    return repeat ? 0 : modern_startup_go_back(out, capacity);
  }
  if (e.kind == kInputKeyDown && e.vk == kMsinVkEnter) {
    // Enter reaches the game only with a name present; on an empty name the startup keeps it.
    if (msin_name_length(s) > 0) return msin_pass_key(in, e, out);
    return msin_swallow_key(in, e);
  }
  const bool typed = e.kind == kInputChar || (e.kind == kInputKeyDown && (e.character & 0x8000u) != 0);
  if (typed) {
    const auto ch = static_cast<uint8_t>(e.character);
    // Refuses a printable character when more than 30 would remain beside it, so a name grows to
    // 31 at most. Typing over a selection is still allowed, because the selected part is not
    // counted. Backspace and other control codes pass.
    if (ch >= 32 && ch != 127 && msin_name_kept(s) > 30) return msin_swallow_key(in, e);
    return msin_pass_key(in, e, out);
  }
  // A key down without a character ends here, so it does not reach the edit.
  return msin_swallow_key(in, e);
}

// The intro and the Birth: the key is the player's wish to skip.
bool msin_skip_wish(ModernStartupState& s, const InputEvent& e) {
  ModernStartupInput& in = s.input;
  if (e.kind == kInputKeyDown) {
    if (msin_modifier(e.vk)) return false;
    msin_swallow_key(in, e);
    return true;
  }
  if (e.kind == kInputLeftDown) {
    in.pressed = 1;
    return true;
  }
  return false;
}

// The view on the screen: while the last picture is held, the view that drew it is no longer live.
int32_t msin_view(const ModernStartupState& s) {
  // During a hold this makes input fall to the default branch of msin_shown_input, so a click
  // cannot act on items that are merely still visible.
  return s.chosen_view == kStartupViewHold ? kStartupViewHold : s.view;
}

int32_t msin_shown_input(ModernStartupState& s, const InputEvent& e, InputEvent* out, int32_t capacity) {
  ModernStartupInput& in = s.input;
  switch (msin_view(s)) {
    case kStartupViewIntro:
      if (!msin_skip_wish(s, e)) return 0;
      s.intro_done = 1;
      s.dirty = 1;
      // The startup's own intro ends at once, but the game gets its Escape only while it is in
      // phase 1. The latch is set when the pair really fitted, so further keys do not send a
      // second one.
      if (s.phase.phase == 1 && in.intro_escape_sent == 0) {
        const int32_t n = msin_escape(out, capacity);
        if (n > 0) in.intro_escape_sent = 1;
        return n;
      }
      return 0;
    case kStartupViewBirth:
      if (!msin_skip_wish(s, e)) return 0;
      // Escape goes out only once the world exists. Before that the wish is stored as pending, and
      // modern_startup_synthesise delivers it when the world is ready.
      if (s.phase.phase == 3 && s.phase.world_created != 0 && s.birth_skipped == 0) {
        const int32_t n = msin_escape(out, capacity);
        if (n > 0) {
          in.birth_escape_sent = 1;
          s.birth_skipped = 1;
          in.birth_skip_pending = 0;
        }
        return n;
      }
      if (in.birth_escape_sent == 0 && s.birth_skipped == 0) in.birth_skip_pending = 1;
      return 0;
    case kStartupViewPage:
      if (msin_name_page(s)) return msin_name_input(s, e, out, capacity);
      // A page that asks for no name behaves like the title menu, so both share the code below.
      [[fallthrough]];
    case kStartupViewMenu:
      if (e.kind == kInputKeyDown) return msin_menu_keys(s, e, out, capacity);
      if (e.kind == kInputLeftDown) msin_press(s, e);
      return 0;
    case kStartupViewBrief:
      if (e.kind == kInputKeyDown || e.kind == kInputChar) {
        // While the game waits for a key, the real key goes through with its key up to follow.
        // Otherwise it is swallowed, so an early press cannot dismiss the next text.
        if (s.phase.key_wait != 0) return msin_pass_key(in, e, out);
        return msin_swallow_key(in, e);
      }
      if (e.kind == kInputLeftDown) {
        in.pressed = 1;
        // The click is turned into Enter for the game, as the game's wait is for a key.
        if (s.phase.key_wait != 0) return msin_enter(out, capacity);
      }
      return 0;
    case kStartupViewCustom:
      if (e.kind == kInputKeyDown) return msin_custom_keys(s, e, out, capacity);
      if (e.kind == kInputLeftDown) msin_press(s, e);
      return 0;
    case kStartupViewFame:
      if (e.kind == kInputKeyDown) {
        if (msin_modifier(e.vk)) return 0;
        const bool repeat = msin_repeat(in, e);
        msin_swallow_key(in, e);
        // Whatever the key, the dialog receives an Enter, and only for the first press: repeats of
        // a held key must not reach what opens after it.
        return repeat ? 0 : msin_enter(out, capacity);
      }
      if (e.kind == kInputLeftDown) {
        in.pressed = 1;
        return msin_enter(out, capacity);
      }
      return 0;
    default:
      // Covers the hold and views without controls: keys are kept from the game, and a press is
      // noted so that its release is claimed too.
      if (e.kind == kInputKeyDown) return msin_swallow_key(in, e);
      if (e.kind == kInputLeftDown) in.pressed = 1;
      return 0;
  }
}

void msin_drop_choice(ModernStartupState& s) {
  s.pending_menu_item = -1;
  s.input.choice_click_sent = 0;
}

// The pending choice, carried into the game's menu a step at a time.
int32_t msin_carry_choice(ModernStartupState& s, InputEvent* out, int32_t capacity) {
  ModernStartupInput& in = s.input;
  const GamePhaseRecord& p = s.phase;
  const int32_t view = msin_view(s);
  // The choice is dropped once its surroundings change: the startup hidden, another view, the
  // deadline passed, another menu window or another step. A choice_window of 0 means the choice
  // was made before the menu was ready, so whichever menu comes up may take it.
  const bool view_ok = view == kStartupViewMenu || view == kStartupViewPage || view == kStartupViewHold;
  const bool same_menu = in.choice_window == 0 || p.menu_window == in.choice_window;
  const bool same_place = in.choice_kind == 1 ? p.phase >= 0 && p.phase <= 2
                                              : p.phase == 4 && p.setup.setup_step == in.choice_page;
  if (s.shown == 0 || !view_ok || s.now_ms >= in.choice_deadline_ms || !same_menu || !same_place) {
    msin_drop_choice(s);
    return 0;
  }
  // The title choice can be made while the game still plays its intro; its menu comes only after
  // that, so the intro is escaped first, once.
  if (in.choice_kind == 1 && p.phase == 1 && in.intro_escape_sent == 0) {
    in.intro_escape_sent = 1;
    return msin_escape(out, capacity);
  }
  if (p.menu_open == 0 || p.menu_polled == 0 || p.menu_kind != in.choice_kind) return 0;
  const int32_t item = s.pending_menu_item;
  // Guards the read of the controls below: the item must exist in the menu now open and lie under
  // 21.
  if (item >= p.control_count || item >= 21) {
    msin_drop_choice(s);
    return 0;
  }
  if (in.choice_click_sent == 0) {
    const int32_t n = modern_startup_click_control(static_cast<uint16_t>(p.controls[item]), out, capacity);
    if (n > 0) {
      // From here the choice is tied to this window. The poll counter is kept to tell whether the
      // game has looked at its menu since the click.
      in.choice_window = p.menu_window;
      in.choice_polls = p.poll_counter;
      in.choice_click_sent = 1;
    }
    return n;
  }
  // OK must wait until the game has polled again and reports the clicked item as selected. Sent
  // sooner, it could confirm the previous selection.
  if (p.poll_counter == in.choice_polls || p.selection != item) return 0;
  const bool send_ok = in.choice_send_ok != 0;
  // Dropped before OK is clicked, so a choice confirms at most once.
  msin_drop_choice(s);
  return send_ok ? msin_click_in(static_cast<uint16_t>(p.menu_window), kMsinOk, out, capacity) : 0;
}

}  // namespace

ModernInputServices modern_input_default_services() {
  return ModernInputServices{msin_window_info, msin_client_region, core_first_child, core_next_sibling};
}
// The window queries go through this table, which can be replaced as a whole, for instance to run
// the input code without real windows.
ModernInputServices modern_input_services = modern_input_default_services();

// Notes a skip while the game is in its intro but the startup is not on the screen. It only sets
// the flag; the event is neither taken nor recorded.
void modern_startup_intro_key(const InputEvent* event) {
  ModernStartupState& s = msin_state();
  const InputEvent& e = *event;
  if (s.shown != 0 || s.phase.phase != 1) return;
  if ((e.kind == kInputKeyDown && !msin_modifier(e.vk)) || e.kind == kInputLeftDown) s.intro_done = 1;
}

// True for a key whose key down went through the startup, whether kept or passed on. Its key up
// has to come back here to clear the mark.
int32_t modern_startup_holds_key(const InputEvent* event) {
  const ModernStartupInput& in = msin_state().input;
  const InputEvent& e = *event;
  if (e.kind != kInputKeyDown && e.kind != kInputKeyUp) return 0;
  return in.swallowed[msin_vk(e)] != 0 || in.passed[msin_vk(e)] != 0 ? 1 : 0;
}

int32_t modern_startup_wants_input(const InputEvent* event) {
  const ModernStartupState& s = msin_state();
  const InputEvent& e = *event;
  // Claims what the startup began even after it has left the screen: the key up of a held key, and
  // the moves and release of a press. Otherwise those marks would stay set.
  if (e.kind == kInputKeyUp && modern_startup_holds_key(event) != 0) return 1;
  if ((e.kind == kInputMouseMove || e.kind == kInputLeftUp) && s.input.pressed != 0) return 1;
  return s.shown != 0 ? 1 : 0;
}

int32_t modern_startup_routed_wants(const InputEvent* event) {
  // While slots_up is set, new input is left alone and just the keys already held are still
  // claimed, so their key ups are settled.
  return msin_state().slots_up != 0 ? modern_startup_holds_key(event) : modern_startup_wants_input(event);
}

int32_t modern_startup_input(const InputEvent* event, InputEvent* out, int32_t capacity) {
  if (capacity < 1 || out == nullptr) return 0;
  ModernStartupState& s = msin_state();
  ModernStartupInput& in = s.input;
  const InputEvent& e = *event;
  // Key ups are settled first, before the test for being shown, since the view may have changed or
  // gone while the key was down. The table decides, not the present view.
  if (e.kind == kInputKeyUp) {
    const uint8_t vk = msin_vk(e);
    if (in.passed[vk] != 0) {
      in.passed[vk] = 0;
      return msin_pass(e, out);
    }
    if (in.swallowed[vk] != 0) {
      in.swallowed[vk] = 0;
      return 0;
    }
  }
  if (e.kind == kInputClose) return msin_pass(e, out);
  // Also ahead of the shown test: msin_release clears the press in either case but acts only if
  // the startup is still up.
  if (e.kind == kInputLeftUp && in.pressed != 0) return msin_release(s, e, out, capacity);
  // When hidden, keyboard input goes to the game unchanged apart from its target, while remaining
  // pointer events are dropped.
  if (s.shown == 0) {
    return e.kind == kInputKeyDown || e.kind == kInputKeyUp || e.kind == kInputChar ? msin_pass(e, out) : 0;
  }
  if (e.kind == kInputMouseMove && e.target == kMsinCanvasStamp) {
    if (msin_on_canvas(e)) msin_pointer_update(s, e.x, e.y);
    return 0;
  }
  if (e.kind == kInputRightDown || e.kind == kInputRightUp) return 0;
  // A press beside the canvas does nothing, but is noted so that its release is also taken here
  // and the game does not get half a click.
  if (e.kind == kInputLeftDown && !msin_on_canvas(e)) {
    in.pressed = 1;
    return 0;
  }
  return msin_shown_input(s, e, out, capacity);
}

int32_t modern_startup_synthesise(InputEvent* out, int32_t capacity) {
  ModernStartupState& s = msin_state();
  ModernStartupInput& in = s.input;
  const GamePhaseRecord& p = s.phase;
  // The latches are reset before the capacity test, so leaving a phase rearms its Escape even on a
  // call that cannot send anything.
  if (p.phase != 3) in.birth_escape_sent = 0;
  if (p.phase != 0 && p.phase != 1) in.intro_escape_sent = 0;
  // Three events are the longest sequence sent, a mouse click, so the steps below can count on
  // having room.
  if (capacity < 3 || out == nullptr) return 0;
  if (in.birth_skip_pending != 0) {
    // A skip still waiting when the Birth is over or already skipped is discarded, so that its
    // Escape does not land in a later screen.
    if (s.view != kStartupViewBirth || s.birth_skipped != 0) {
      in.birth_skip_pending = 0;
    } else if (p.phase == 3 && p.world_created != 0 && in.birth_escape_sent == 0) {
      in.birth_skip_pending = 0;
      in.birth_escape_sent = 1;
      s.birth_skipped = 1;
      return msin_escape(out, capacity);
    }
  }
  if (s.pending_menu_item >= 0) return msin_carry_choice(s, out, capacity);
  return 0;
}

// Sends nothing itself: it records the highlighted item, and msin_carry_choice moves the game's
// menu on later calls. A new choice replaces one still waiting and starts again from the item
// click.
void modern_startup_activate() {
  ModernStartupState& s = msin_state();
  ModernStartupInput& in = s.input;
  const GamePhaseRecord& p = s.phase;
  if (s.view == kStartupViewMenu) {
    s.pending_menu_item = s.menu_highlight;
    in.choice_kind = 1;
  } else if (s.view == kStartupViewPage && !msin_name_page(s) && msin_page_items(s) > 0) {
    s.pending_menu_item = s.page_highlight;
    in.choice_kind = 2;
  } else {
    // Name pages, empty pages and the other views have no choice to queue, and one already pending
    // is left as it is.
    return;
  }
  // The game's menu of the choice's kind, when it is up and ready: the choice holds only while it stays.
  in.choice_window = p.menu_open != 0 && p.menu_kind == in.choice_kind && p.menu_polled != 0 ? p.menu_window : 0;
  // Compared with the game's setup step for page choices, so a choice made on one page cannot be
  // applied to the next.
  in.choice_page = static_cast<int32_t>(s.page_kind);
  in.choice_deadline_ms = s.now_ms + kStartupChoiceMs;
  in.choice_send_ok = 1;
  in.choice_click_sent = 0;
}

// Does not check the range: callers pass an index below the item count of the current view. Views
// other than the title write the page highlight.
void modern_startup_set_highlight(int32_t n) {
  ModernStartupState& s = msin_state();
  int32_t& h = s.view == kStartupViewMenu ? s.menu_highlight : s.page_highlight;
  if (h == n) return;
  h = n;
  s.dirty = 1;
}

int32_t modern_startup_go_back(InputEvent* out, int32_t capacity) {
  ModernStartupState& s = msin_state();
  // Going back cancels a forward choice still waiting, which could otherwise be carried into the
  // page returned to.
  msin_drop_choice(s);
  if (msin_name_page(s)) {
    W16WindowInfo edit{};
    const auto handle = static_cast<uint16_t>(s.phase.edit_handle);
    // The edit's parent is the dialog that holds Cancel, so it is looked up through the edit
    // handle. With no edit up yet, nothing is sent.
    if (handle == 0 || modern_input_services.window_info(handle, &edit) == 0) return 0;
    return msin_click_in(edit.parent, kMsinCancel, out, capacity);
  }
  if (s.page_kind == 0) return 0;
  return msin_click_in(static_cast<uint16_t>(s.phase.menu_window), kMsinCancel, out, capacity);
}

// Searches direct children only and returns 0 for no match. modern_startup_click_control accepts
// that 0 and sends nothing, so the two can be chained without a test between.
uint16_t modern_startup_find_control(uint16_t parent, uint16_t id) {
  if (parent == 0) return 0;
  const ModernInputServices& w = modern_input_services;
  uint16_t child = w.first_child(parent);
  for (int32_t looked = 0; child != 0 && looked < kMsinControlsLooked; ++looked, child = w.next_sibling(child)) {
    W16WindowInfo info{};
    if (w.window_info(child, &info) != 0 && info.id == id) return child;
  }
  return 0;
}

// Builds move, button down and button up at the control's centre, or returns 0 and writes nothing.
// Callers use the 0 to try again later.
int32_t modern_startup_click_control(uint16_t window, InputEvent* out, int32_t capacity) {
  if (capacity < 3 || window == 0 || out == nullptr) return 0;
  const ModernInputServices& w = modern_input_services;
  W16WindowInfo info{};
  // A hidden or disabled control would not take the click, and the events could land on whatever
  // lies there instead.
  if (w.window_info(window, &info) == 0 || info.shown == 0 || info.enabled == 0) return 0;
  // Static, so it stays off the stack; calls share it and must not overlap on two threads.
  static W16Region region;
  // Here 0 means success, the opposite of window_info above.
  if (w.client_region(window, &region) != 0 || region.count <= 0) return 0;
  W16Rect b{};
  w16_region_bounds(&region, &b);
  if (b.right <= b.left || b.bottom <= b.top) return 0;
  // The centre of the bounds: 100 to 180 across and 40 to 60 down gives (140, 50).
  const auto x = static_cast<int16_t>((b.left + b.right) / 2);
  const auto y = static_cast<int16_t>((b.top + b.bottom) / 2);
  out[0] = InputEvent{kInputMouseMove, 0, 0, 0, x, y, 0, 0, 0};
  out[1] = InputEvent{kInputLeftDown, 0, 0, 0, x, y, 1, 0, 0};
  out[2] = InputEvent{kInputLeftUp, 0, 0, 0, x, y, 0, 0, 0};
  return 3;
}

int32_t modern_startup_custom_choose(int32_t row, int32_t choice, InputEvent* out, int32_t capacity) {
  ModernStartupState& s = msin_state();
  if (row < 0 || row > 3 || choice < 0 || choice > 2) return 0;
  // The startup shows the new choice at once, even if the click below cannot be made.
  s.custom_choice[row] = choice;
  s.custom_row = row;
  s.dirty = 1;
  // Radio ids run in steps of four a row with three used: row 2, choice 1 is 803 + 8 + 1 = 812.
  return msin_click_in(static_cast<uint16_t>(s.custom_window), static_cast<uint16_t>(kMsinFirstRadio + 4 * row + choice),
                       out, capacity);
}

void modern_startup_input_on_call(const CallEvent& event) {
  ModernStartupState& s = msin_state();
  ModernStartupInput& in = s.input;
  const bool entry = event.phase == 1;
  // A start-up screen's opening call from the title menu's place; the exit closes it. The exit's
  // return address comes from the shadow stack and may be missing.
  auto at = [&event, entry](uint16_t screen, uint32_t site) {
    // An entry must come from the exact call site, so the same dialog opened elsewhere is ignored.
    // An exit without an address is matched by its hook alone, or the flag could stay set.
    return event.hook == game_screen_opening_hook(screen) &&
           (event.return_address == site || (!entry && event.return_address == 0));
  };
  if (at(kGameScreenCustomizeWorld, kMsinCustomReturn)) {
    // The flag brackets the call; modern_startup_input_on_window accepts the dialog only while it
    // is set.
    in.custom_call = entry ? 1 : 0;
    if (!entry) s.custom_window = 0;
  } else if (at(kGameScreenHallOfFame, kMsinFameReturn)) {
    in.fame_call = entry ? 1 : 0;
    if (!entry) s.fame_window = 0;
  } else if (at(kGameScreenLoadGame, kMsinLoadReturn) || at(kGameScreenSaveGame, kMsinSaveReturn)) {
    if (entry) {
      in.saves_mode = event.hook == game_screen_opening_hook(kGameScreenLoadGame) ? 1 : 2;
    } else if (in.saves_mode != 0) {
      // An exit matched by hook alone may belong to a dialog opened elsewhere. Testing the mode
      // keeps modern_saves_finish from running when no entry was seen.
      in.saves_mode = 0;
      modern_saves_finish();
    }
  }
}

void modern_startup_input_on_window(const WindowEvent& event) {
  ModernStartupState& s = msin_state();
  // Kept as a signed 16-bit value and cast back to unsigned when used: 0x9000 is held as -28672
  // and returns as 0x9000. The comparisons below work because the fields were set from the same
  // conversion.
  const auto handle = static_cast<int16_t>(event.handle);
  if (event.kind == kWinEvDialogCreated) {
    // The template number alone is not enough: the opening call must be in progress too, so a
    // dialog created outside it is not adopted.
    if (event.create.template_id == kMsinTemplateCustom && s.input.custom_call != 0) {
      s.custom_window = handle;
      s.custom_row = 0;
      // Resets the last values read to -1, which no choice of 0 to 2 equals, so nothing from an
      // earlier dialog counts as already read.
      for (int32_t& v : s.custom_last_read) v = -1;
      s.dirty = 1;
    } else if (event.create.template_id == kMsinTemplateFame && s.input.fame_call != 0) {
      // The game has filled its table by the time it shows the dialog.
      s.fame_window = handle;
      mstart_fame_read();
      s.dirty = 1;
    }
  } else if (event.kind == kWinEvDestroyed && handle != 0) {
    // Forgets a destroyed window at once, since a handle can be given to a new window later. Zero
    // is excluded above because it stands for no window in these fields.
    if (handle == s.custom_window) s.custom_window = 0;
    if (handle == s.fame_window) s.fame_window = 0;
  }
}
