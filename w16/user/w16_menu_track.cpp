// The menu loop and everything that leads into it: the pending Alt or F10 key, the menu system
// commands, the loop's keyboard, mnemonic and mouse steps, its end with the posted choice, and
// the snapshot of the running loop. Popups themselves are w16_popup.cpp's.
#include "w16/user/w16_menu_track.h"

#include <cstring>
#include <memory>

#include "host/host_w16_hooks.h"
#include "present/present_routines.h"
#include "w16/kernel/w16_clock.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_native_menu.h"
#include "w16/user/w16_popup.h"
#include "w16/user/w16_queue_api.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/user/w16_winstate.h"
#include "w16/w16_imports.h"
#include "w16/w16_stubs.h"

namespace {

// Runs a window's menus as a modal loop. System keys and menu commands passed to the default
// window procedure end in w16_menu_loop, which fills one W16MenuTrack, then calls start, run and
// finish in that order. Key, character and mouse steps change the track through w16_menu_select
// and the popup routines, and a choice is only noted there until finish posts it. Any message sent
// to the game can destroy the window or end the loop, so steps test t->ended after selecting. The
// pending key, the tracking flag and the pointer to the running track are shared by all loops and
// queries.
constexpr uint32_t kMsgBytes = 18;
constexpr uint16_t kPmRemove = 1;
constexpr uint32_t kDoubleClickCloseMs = 500;

// The Alt or F10 press still waiting for its release, as a virtual key code; 0 when another system
// key came between.
uint16_t g_pending_key = 0;
int32_t g_tracking = 0;
// Borrowed from the unique_ptr in w16_menu_loop, so finish must clear it before that function
// returns.
W16MenuTrack* g_track = nullptr;

bool owner_alive(const W16MenuTrack* t) { return w16_is_window(t->owner) != 0; }

// The loop goes on only while its window lives and holds the capture.
void check_owner(W16MenuTrack* t) {
  // Run when the queue is empty and after each handled message, so start must have taken the
  // capture before run begins; otherwise the first check would end the loop.
  if (!owner_alive(t) || w16_wm.capture != t->owner) t->ended = 1;
}

// Upper-cases one Windows-1252 character. The accented letters 0xE0 to 0xFE lie 0x20 above their
// capitals, so 0xE9 becomes 0xC9; 0xF7 is the division sign and stays as it is.
uint8_t upper_1252(uint32_t c) {
  c &= 0xFF;
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
  return static_cast<uint8_t>(c);
}

// The upper-cased character after a single "&", or 0 when the text has none.
uint8_t mnemonic_of(const char* text) {
  char label[kW16MenuItemTextSize];
  int32_t mark = -1;
  w16_menu_text_parse(text != nullptr ? text : "", label, sizeof label, &mark);
  return mark >= 0 ? upper_1252(static_cast<uint8_t>(label[mark])) : 0;
}

// An unknown item counts as a separator, so the keyboard, mnemonics and mouse all pass over
// positions without a record.
bool is_separator(const W16MenuItemView& v) { return !v.known || (v.flags & kW16MfSeparator) != 0; }
bool opens_popup(const W16MenuItemView& v) { return v.known && (v.flags & kW16MfPopup) != 0; }

void close_all(W16MenuTrack* t) {
  while (t->open > 0) w16_menu_close_popup(t);
}

void report(uint16_t kind, const W16MenuTrack* t, uint16_t menu, int32_t level, int32_t item, const W16Rect& rect) {
  present_routines.emit_menu(kind, t->owner, menu, static_cast<uint8_t>(level), static_cast<int16_t>(item), &rect);
}

// Notes the choice and ends the loop; nothing reaches the game until finish has closed the popups
// and posts it.
void choose(W16MenuTrack* t, uint16_t id, int32_t system_command, uint32_t lparam) {
  t->chosen = 1;
  t->chosen_id = id;
  t->system_command = system_command;
  t->system_lparam = lparam;
  t->ended = 1;
}

// Carries out the selected item of the topmost open level. A popup item opens its popup, a
// separator or a grayed or disabled item does nothing and leaves the loop running, and any other
// item becomes the choice. The point in lparam is kept only for system menu commands; an ordinary
// command drops it.
void execute(W16MenuTrack* t, uint32_t lparam) {
  const int32_t level = t->open;
  const int32_t sel = t->levels[level].selection;
  if (sel < 0) return;
  const W16MenuItemView v = w16_menu_track_item(t, level, sel);
  if (opens_popup(v)) {
    w16_menu_open_popup(t, 1);
    return;
  }
  if (is_separator(v) || (v.flags & (kW16MfGrayed | kW16MfDisabled)) != 0) return;
  const int32_t system = t->levels[level].system_menu;
  choose(t, v.id, system, system != 0 ? lparam : 0);
}

// Steps along the bar with wrapping; adding count keeps the remainder from going negative. With 5
// items, left from item 0 gives (0 + 5 - 1) % 5 = 4. If a popup was open, the neighbour's popup is
// opened in its place.
void move_bar(W16MenuTrack* t, int32_t direction) {
  const W16MenuTrackLevel& bar = t->levels[0];
  if (bar.count <= 0) return;
  const int32_t next = bar.selection < 0 ? 0 : (bar.selection + bar.count + direction) % bar.count;
  if (t->open == 0) {
    w16_menu_select(t, 0, next);
    return;
  }
  close_all(t);
  w16_menu_select(t, 0, next);
  if (!t->ended) w16_menu_open_popup(t, 1);
}

// The key step; 0 for a key the menu does not handle.
int32_t menu_key(W16MenuTrack* t, uint16_t vk) {
  const int32_t top = t->open;
  const W16MenuTrackLevel& level = t->levels[top];
  switch (vk) {
    case kVkReturn: execute(t, 0); return 1;
    case kVkEscape:
      if (top > 0) {
        // The popup is closed first, so t->open already names the level below and the game is told
        // about the selection that is current again.
        w16_menu_close_popup(t);
        w16_menu_send_select(t, t->open);
      } else {
        t->ended = 1;
      }
      return 1;
    // A second Alt or F10 leaves the menu from any depth, while Escape goes back one level at a
    // time.
    case kVkMenu:
    case kVkF10: t->ended = 1; return 1;
    case kVkHome:
      if (top > 0) w16_menu_select(t, top, w16_menu_selectable(t, top, 0, 1));
      return 1;
    case kVkEnd:
      if (top > 0) w16_menu_select(t, top, w16_menu_selectable(t, top, level.count - 1, -1));
      return 1;
    case kVkUp:
    case kVkDown: {
      const int32_t direction = vk == kVkDown ? 1 : -1;
      // On the bar there is nothing to move through vertically, so both keys open the selected
      // item's popup and hand on the direction.
      if (top == 0) {
        w16_menu_open_popup(t, direction);
      } else if (level.selection < 0) {
        w16_menu_select(t, top, w16_menu_selectable(t, top, direction > 0 ? 0 : level.count - 1, direction));
      } else {
        // The start may be -1 or count here; w16_menu_selectable wraps it. Down from item 4 of 5
        // starts at 5, which becomes item 0.
        w16_menu_select(t, top, w16_menu_selectable(t, top, level.selection + direction, direction));
      }
      return 1;
    }
    case kVkLeft:
      // Only a popup nested in another one closes here. From the first popup or the bar itself,
      // Left moves to the previous bar item.
      if (top > 1) {
        w16_menu_close_popup(t);
        w16_menu_send_select(t, t->open);
      } else {
        move_bar(t, -1);
      }
      return 1;
    case kVkRight: {
      // Right enters an enabled submenu; on any other item, at any depth, it falls through to the
      // next bar item.
      if (top > 0 && level.selection >= 0) {
        const W16MenuItemView v = w16_menu_track_item(t, top, level.selection);
        if (opens_popup(v) && (v.flags & (kW16MfGrayed | kW16MfDisabled)) == 0) {
          w16_menu_open_popup(t, 1);
          return 1;
        }
      }
      move_bar(t, 1);
      return 1;
    }
    default: return 0;
  }
}

// Handles a mnemonic in the topmost level. In a popup a unique match is executed, while several
// matches only move the highlight; on the bar the first match found is opened or executed at once.
// Without a match it beeps and the loop goes on.
void menu_char(W16MenuTrack* t, uint16_t character) {
  const uint8_t c = upper_1252(character);
  const int32_t top = t->open;
  const W16MenuTrackLevel& level = t->levels[top];
  // The search begins after the selection, so pressing the same letter again walks through items
  // that share it. With 5 items and selection 3 the order is 4, 0, 1, 2, 3.
  const int32_t start = level.selection < 0 ? 0 : level.selection + 1;
  int32_t first = -1;
  int32_t matches = 0;
  for (int32_t k = 0; k < level.count; ++k) {
    const int32_t i = (start + k) % level.count;
    const W16MenuItemView v = w16_menu_track_item(t, top, i);
    if (is_separator(v) || mnemonic_of(v.text) != c) continue;
    if (first < 0) first = i;
    ++matches;
  }
  if (first < 0) {
    w16_message_beep(0);
    return;
  }
  w16_menu_select(t, top, first);
  // The selection sent WM_MENUSELECT, and the game may have destroyed the window in answer.
  if (t->ended) return;
  if (top > 0) {
    if (matches == 1) execute(t, 0);
  } else if (opens_popup(w16_menu_track_item(t, 0, first))) {
    w16_menu_open_popup(t, 1);
  } else {
    execute(t, 0);
  }
}

// Right and bottom edges are outside: a rectangle from 10 to 20 holds 10 but not 20, so adjoining
// items never both match.
bool in(const W16Rect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The level under the point, top first (-1 none), and its item there (-1 none).
int32_t hit_test(const W16MenuTrack* t, int32_t x, int32_t y, int32_t* item) {
  *item = -1;
  // Popups can cover the bar and one another, so the topmost is asked first. The system box is
  // tested on its own because it lies outside the bar rectangle.
  for (int32_t level = t->open; level >= 0; --level) {
    const W16MenuTrackLevel& l = t->levels[level];
    const bool hit = level > 0 ? in(l.rect, x, y) : in(t->bar, x, y) || (l.system_box != 0 && in(l.items[0], x, y));
    if (!hit) continue;
    for (int32_t i = 0; i < l.count && i < kW16MenuItemMax; ++i) {
      if (in(l.items[i], x, y)) {
        *item = i;
        break;
      }
    }
    // A point on a level but on none of its items, such as a popup's border, still gives the
    // level, with item -1; callers tell this apart from a point outside the menus.
    return level;
  }
  return -1;
}

// Makes the menus follow the pointer to an item. Separators and points between items change
// nothing, so the present selection and popups stay.
void track_item(W16MenuTrack* t, int32_t level, int32_t item) {
  if (item < 0 || is_separator(w16_menu_track_item(t, level, item))) return;
  if (level > 0) {
    // When the item's own popup is the only one above this level it stays open. With popups 1 and
    // 2 open, item 2 selected on level 1 keeps level 2, but moving to item 3 closes it before the
    // new selection.
    if (!(t->open - level == 1 && t->levels[level].selection == item)) {
      while (t->open > level) w16_menu_close_popup(t);
    }
    w16_menu_select(t, level, item);
    if (!t->ended && level == t->open && opens_popup(w16_menu_track_item(t, level, item))) w16_menu_open_popup(t, 0);
    return;
  }
  // The bar item is already selected: its popup is opened if closed, and left alone if open, so
  // small pointer moves do not reopen it.
  if (item == t->levels[0].selection) {
    if (t->open == 0) w16_menu_open_popup(t, 0);
    return;
  }
  close_all(t);
  w16_menu_select(t, 0, item);
  if (!t->ended) w16_menu_open_popup(t, 0);
}

void menu_mouse(W16MenuTrack* t, uint16_t msg, int32_t x, int32_t y, uint32_t time) {
  int32_t item = -1;
  const int32_t level = hit_test(t, x, y, &item);
  // Packs the point as a message does, x in the low word and y in the high one: x 5, y 2 gives
  // 0x00020005. The casts through uint16_t stop a negative x from filling the high word.
  const uint32_t point = static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
  const bool press = msg == kWmLButtonDown || msg == kWmLButtonDblClk;
  // The second press of a double click on the system box closes the window. It counts only if the
  // loop was itself started from that box and the press comes within 500 ms of the start; the
  // unsigned subtraction stays right when the tick counter wraps.
  if (press && level == 0 && item == 0 && t->levels[0].system_box != 0 && t->from_system_box != 0 &&
      time - t->start_tick <= kDoubleClickCloseMs) {
    choose(t, kScClose, 1, point);
    return;
  }
  switch (msg) {
    case kWmMouseMove:
      // A loop started from the keyboard ignores pointer movement until a button is pressed, so a
      // resting mouse cannot take the selection away.
      if (t->mouse != 0 && level >= 0) track_item(t, level, item);
      return;
    case kWmLButtonDown:
    case kWmLButtonDblClk:
      t->mouse = 1;
      // A press outside the menus ends the loop, and so does a press on the bar item whose popup
      // is already open.
      if (level < 0 || (level == 0 && item == t->levels[0].selection && t->open > 0)) {
        t->ended = 1;
        return;
      }
      track_item(t, level, item);
      return;
    case kWmLButtonUp: {
      if (level < 0) {
        t->ended = 1;
        return;
      }
      if (level > 0 && item >= 0 && t->mouse != 0) {
        // The view is taken before track_item, which may send messages and open or close popups.
        const W16MenuItemView v = w16_menu_track_item(t, level, item);
        // A release on a separator chooses nothing: the item still highlighted is one the
        // pointer has left.
        if (is_separator(v)) {
          t->ended = 1;
          return;
        }
        track_item(t, level, item);
        // Execute acts on the selection of the topmost level, so it is called only when this level
        // is on top after track_item.
        if (!t->ended && level == t->open && !opens_popup(v)) execute(t, point);
        return;
      }
      // A release on the bar chooses only a plain command item. An item with a popup, or the
      // system box, keeps its menu open so that a click followed by a second click works.
      if (level == 0 && t->mouse != 0 && t->open == 0 && item >= 0 && item == t->levels[0].selection) {
        const W16MenuItemView v = w16_menu_track_item(t, 0, item);
        const bool system_box = t->levels[0].system_box != 0 && item == 0;
        if (!system_box && !opens_popup(v)) execute(t, 0);
      }
      return;
    }
    case kWmRButtonDown:
    case kWmRButtonDblClk:
      if (level < 0) t->ended = 1;
      return;
    default: return;
  }
}

// Prepares the bar, takes the capture and makes the opening move. Started by key without a
// character it only highlights, with a character it acts on the mnemonic, and by mouse it opens
// the item under the point in lparam.
void start(W16MenuTrack* t, int32_t mouse_start, uint32_t lparam, int32_t system_alone, int32_t has_box) {
  W16MenuTrackLevel& bar = t->levels[0];
  const uint16_t init = system_alone != 0 && has_box != 0 ? t->system_menu : bar.menu != 0 ? bar.menu : t->system_menu;
  // Sent before the bar is measured, because the game may change its menu items in answer to
  // WM_INITMENU.
  w16_send(t->owner, kWmInitMenu, init, 0);
  if (!owner_alive(t)) {
    t->ended = 1;
  } else {
    int32_t laid = 0;
    if (bar.menu != 0) {
      // Slot 0 is kept for the system box when there is one, so the bar's own rectangles start one
      // slot later and one fewer fits.
      laid = w16_menu_bar_rects(t->owner, &t->bar, bar.items + bar.system_box, kW16MenuItemMax - bar.system_box);
    }
    if (laid <= 0) {
      laid = 0;
      t->bar = W16Rect{};
    }
    bar.count = laid + bar.system_box;
    if (bar.count < 1) t->ended = 1;
  }
  // Set before the report, so an observer that asks for the menu state from there finds the
  // running loop.
  g_track = t;
  report(kW16MenuEventLoop, t, bar.menu, 0, 1, t->bar);
  SetCapture(t->owner);
  if (t->ended) return;
  if (mouse_start == 0 && (lparam & 0xFF) == 0) {
    // F10 or a lone Alt highlights the first real bar item; the system box is taken only when it
    // is the sole item.
    w16_menu_select(t, 0, bar.system_box != 0 && bar.count > 1 ? 1 : 0);
  } else if (mouse_start == 0) {
    const uint8_t c = upper_1252(lparam);
    bool found = false;
    for (int32_t i = 0; i < bar.count && !found; ++i) {
      const W16MenuItemView v = w16_menu_track_item(t, 0, i);
      found = !is_separator(v) && mnemonic_of(v.text) == c;
    }
    // The search comes first because menu_char only beeps at an unknown letter and would leave the
    // loop running; here the loop must end instead.
    if (!found) {
      w16_message_beep(0);
      t->ended = 1;
    } else {
      menu_char(t, static_cast<uint16_t>(lparam & 0xFF));
    }
  } else {
    t->mouse = 1;
    int32_t item = -1;
    // The halves are read as signed words, so a point left of or above the screen origin keeps its
    // sign.
    const int32_t level = hit_test(t, static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>(lparam >> 16), &item);
    if (level != 0 || item < 0) {
      t->ended = 1;
    } else {
      close_all(t);
      w16_menu_select(t, 0, item);
      if (!t->ended) w16_menu_open_popup(t, 0);
    }
  }
}

// Takes messages for all windows until the track ends. Mouse and key messages are used up by the
// menu, while others such as paint and timer messages are dispatched so the game keeps working.
void run(W16MenuTrack* t) {
  const uint32_t mark = w16_scratch_mark();
  const FarPtr msg = w16_scratch_alloc(kMsgBytes);
  while (!t->ended) {
    if (PeekMessage(msg, 0, 0, 0, kPmRemove) == 0) {
      check_owner(t);
      continue;
    }
    uint16_t message = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 2)));
    const uint16_t wparam = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 4)));
    // Mouse messages outside the client area are mapped to their client counterparts, since the
    // menus do not care where they fall: 0x00A1 becomes 0x0201.
    if (message >= kWmNcMouseMove && message <= kWmNcMouseMove + 9) {
      message = static_cast<uint16_t>(message - kWmNcMouseMove + kWmMouseMove);
    }
    if (message == kWmQuit) {
      // The quit message has been removed from the queue, so it is posted again for the game's own
      // message loop.
      PostQuitMessage(static_cast<int16_t>(wparam));
      t->ended = 1;
    } else if (message >= kWmMouseMove && message <= kWmMButtonDblClk) {
      // Offsets 14 and 16 hold the point in screen coordinates, which holds for both kinds of
      // mouse message; offset 10 is the message time.
      const auto x = static_cast<int16_t>(vm_read16(vm_far_add(msg, 14)));
      const auto y = static_cast<int16_t>(vm_read16(vm_far_add(msg, 16)));
      menu_mouse(t, message, x, y, vm_read32(vm_far_add(msg, 10)));
    } else if (message == kWmKeyDown || message == kWmSysKeyDown) {
      // A key the menu does not handle is translated, and the character message this makes comes
      // back as a mnemonic.
      if (!menu_key(t, wparam)) TranslateMessage(msg);
    } else if ((message == kWmChar || message == kWmSysChar) && (wparam & 0xE0) != 0) {
      menu_char(t, wparam);
    } else if (message < kWmKeyDown || message > 0x0108) {
      DispatchMessage(msg);
    }
    if (!t->ended) check_owner(t);
  }
  w16_scratch_release(mark);
}

void finish(W16MenuTrack* t) {
  close_all(t);
  const bool alive = owner_alive(t);
  if (alive) {
    w16_set_menu_bar_highlight(t->owner, -1);
    w16_set_pressed_system_box(t->owner, 0);
    // A flags word of 0xFFFF with menu 0 tells the game that the menu has closed.
    w16_send(t->owner, kWmMenuSelect, 0, 0x0000FFFF);
  }
  ReleaseCapture();
  // Asked again rather than reusing alive, because the window may have been destroyed while
  // handling WM_MENUSELECT.
  if (t->chosen != 0 && owner_alive(t)) {
    if (t->system_command != 0) {
      w16_post_message(t->owner, kWmSysCommand, t->chosen_id, t->system_lparam);
    } else {
      host_nw_trace("menu", t->chosen_id, t->owner, nullptr);
      // Posted, not sent, so the game handles the command after the loop has gone and may open a
      // dialog or another menu from it.
      w16_post_message(t->owner, kWmCommand, t->chosen_id, 0);
    }
  }
  g_pending_key = 0;
  g_tracking = 0;
  g_track = nullptr;
  report(kW16MenuEventLoop, t, t->levels[0].menu, 0, 0, t->bar);
}

}  // namespace

W16MenuItemView w16_menu_track_item(const W16MenuTrack* t, int32_t level, int32_t item) {
  const W16MenuTrackLevel& l = t->levels[level];
  int32_t position = item;
  if (level == 0 && l.system_box != 0) {
    // The text "& " gives the system box the space character as its mnemonic, which is how
    // Alt+Space finds it. The id is the system menu, as for any popup item.
    if (item == 0) return W16MenuItemView{1, kW16MfPopup, t->system_menu, "& "};
    // Without the system box, bar item i of the track is position i - 1 of the menu record.
    position = item - 1;
  }
  const W16MenuItem* it = w16_menu_item_find(l.menu, position, kW16MfByPosition, 0);
  if (it == nullptr || item < 0) return W16MenuItemView{0, kW16MfSeparator, 0, nullptr};
  return W16MenuItemView{1, it->flags, it->id, it->text};
}

// A caller that gets 0 must not call w16_tracking_leave, since that would clear the flag of the
// loop that owns it.
int32_t w16_tracking_enter() {
  if (g_tracking != 0) return 0;
  g_tracking = 1;
  return 1;
}

void w16_tracking_leave() { g_tracking = 0; }

int32_t w16_tracking_active() { return g_tracking; }

void w16_menu_loop_reset() {
  g_pending_key = 0;
  g_tracking = 0;
  g_track = nullptr;
}

W16MenuTrack* w16_menu_track_current() { return g_track; }

int32_t w16_menu_selectable(const W16MenuTrack* t, int32_t level, int32_t start, int32_t direction) {
  const int32_t count = t->levels[level].count;
  if (count <= 0) return -1;
  for (int32_t k = 0; k < count; ++k) {
    // The double remainder turns any start into a valid index: start -1 with 5 items gives 4.
    const int32_t i = (((start + direction * k) % count) + count) % count;
    if (!is_separator(w16_menu_track_item(t, level, i))) return i;
  }
  return -1;
}

void w16_menu_select(W16MenuTrack* t, int32_t level, int32_t item) {
  W16MenuTrackLevel& l = t->levels[level];
  // Selecting the same item again sends nothing, so pointer moves within one item do not flood the
  // game with WM_MENUSELECT.
  if (l.selection == item) return;
  const int32_t old = l.selection;
  l.selection = item;
  if (level == 0) {
    if (l.system_box != 0) w16_set_pressed_system_box(t->owner, item == 0 ? 1 : 0);
    // The highlight counts real bar items only. With a system box, track item 3 is bar item 2,
    // while item 0 and -1 both clear it.
    w16_set_menu_bar_highlight(t->owner, item < l.system_box ? -1 : item - l.system_box);
  } else {
    w16_menu_redraw_item(t, level, old);
    w16_menu_redraw_item(t, level, item);
  }
  const W16Rect rect = item >= 0 && item < kW16MenuItemMax ? l.items[item] : W16Rect{};
  report(kW16MenuEventSelect, t, l.menu, level, item, rect);
  w16_menu_send_select(t, level);
}

void w16_menu_send_select(W16MenuTrack* t, int32_t level) {
  const W16MenuTrackLevel& l = t->levels[level];
  if (l.selection < 0) return;
  if (!owner_alive(t)) {
    t->ended = 1;
    return;
  }
  const W16MenuItemView v = w16_menu_track_item(t, level, l.selection);
  const bool system_box = level == 0 && l.system_box != 0 && l.selection == 0;
  uint16_t flags = kW16MfHilite;
  if (l.system_menu != 0 || system_box) flags |= kW16MfSysMenu;
  if (t->mouse != 0) flags |= kW16MfMouseSelect;
  // The item's own flags are added without MF_BYPOSITION and MF_END; the highlight bit set above
  // has the same value as MF_END and stays. A checked item picked by mouse gives 0x0080 | 0x8000 |
  // 0x0008 = 0x8088.
  flags |= static_cast<uint16_t>(v.flags & ~(kW16MfByPosition | kW16MfEnd));
  const uint16_t wparam = v.known ? v.id : 0;
  const uint16_t menu = (flags & kW16MfSysMenu) != 0 ? t->system_menu : l.menu;
  w16_send(t->owner, kWmMenuSelect, wparam, flags | static_cast<uint32_t>(menu) << 16);
}

uint32_t w16_menu_syskey(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  // A child window has no menu bar of its own, so the key goes up to its parent's procedure.
  if ((w->style & kWsChild) != 0) return w16_is_window(w->parent) ? w16_send(w->parent, msg, wparam, lparam) : 0;
  switch (msg) {
    case kWmSysKeyDown:
      // Bit 30 marks a repeat, so holding Alt down cancels the pending key and its release opens
      // nothing.
      if (wparam == kVkMenu && (lparam & 0x40000000u) != 0) {
        g_pending_key = 0;
      } else if (wparam == kVkMenu || wparam == kVkF10) {
        g_pending_key = wparam;
      } else if (wparam == kVkF4 && (lparam & 0x20000000u) != 0) {
        g_pending_key = 0;
        w16_post_message(window, kWmSysCommand, kScClose, 0);
      } else {
        // Any other system key makes Alt part of a combination, and letting Alt go must then not
        // open the menu.
        g_pending_key = 0;
      }
      return 0;
    case kWmSysKeyUp: {
      const bool open = g_pending_key != 0 && wparam == g_pending_key;
      // Cleared before the send, because that call may run the whole menu loop before it returns.
      g_pending_key = 0;
      if (open) w16_send(window, kWmSysCommand, kW16ScKeyMenu, 0);
      return 0;
    }
    case kWmSysChar:
      g_pending_key = 0;
      // Sent to the window's own procedure, so the game can see or refuse the command before the
      // default handling starts the loop. Control characters are left out.
      if ((wparam & 0xE0) != 0) w16_send(window, kWmSysCommand, kW16ScKeyMenu, wparam);
      return 0;
    default: return 0;
  }
}

uint32_t w16_menu_syscommand(uint16_t window, uint16_t wparam, uint32_t lparam) {
  // The low four bits carry a hit-test code, not part of the command: 0xF093 is the mouse menu
  // command with code 3, the system box.
  const uint16_t command = wparam & 0xFFF0;
  if (command == kScVScroll || command == kScHScroll) {
    w16_scroll_track(window, command == kScVScroll ? 1 : 0, lparam);
    return 0;
  }
  if (command != kW16ScKeyMenu && command != kScMouseMenu) {
    w16_window_command(window, wparam, lparam);
    return 0;
  }
  const W16Window* w = w16_window_record(window);
  if (w == nullptr || (w->style & kWsChild) != 0) return 0;
  const uint16_t menu = w->menu;
  W16Rect box{};
  int32_t dialog_frame = 0;
  const bool has_box = w16_system_box_rect(window, &box, &dialog_frame) != 0;
  if (menu == 0 && !has_box) return 0;
  const bool mouse = command == kScMouseMenu;
  // True when the window has no bar, when the system box was clicked, or for Alt+Space (0x20).
  // Such a start uses the loop here even while native menus are active.
  const bool system_alone =
      menu == 0 || (has_box && ((mouse && (wparam & 0xF) == kHtSysMenu) || (!mouse && lparam == 0x20)));
  if (menu != 0 && !system_alone && w16_native_menus_active()) {
    w16_menu_native_loop(window, menu, mouse ? 1 : 0, lparam);
  } else {
    w16_menu_loop(window, mouse ? 1 : 0, lparam, system_alone ? 1 : 0);
  }
  return 0;
}

void w16_menu_loop(uint16_t window, int32_t mouse_start, uint32_t lparam, int32_t system_alone) {
  // On the heap because the track holds 48 item rectangles for each of its four levels.
  auto track = std::make_unique<W16MenuTrack>();
  W16MenuTrack* t = track.get();
  std::memset(t, 0, sizeof *t);
  t->owner = window;
  W16Rect box{};
  int32_t dialog_frame = 0;
  const int32_t has_box = w16_system_box_rect(window, &box, &dialog_frame) != 0 ? 1 : 0;
  g_pending_key = 0;
  // A message handler can ask for a menu while a loop is running; that request is dropped here,
  // before the running track is touched.
  if (!w16_tracking_enter()) return;
  const W16Window* w = w16_window_record(window);
  W16MenuTrackLevel& bar = t->levels[0];
  bar.menu = w != nullptr ? w->menu : 0;
  bar.selection = -1;
  // Zero would mean that the first item is selected, so the cleared track needs -1 on each level.
  for (W16MenuTrackLevel& l : t->levels) l.selection = -1;
  if (has_box != 0 && w != nullptr) {
    t->system_menu = w16_system_menu(w->style, dialog_frame);
    bar.system_box = t->system_menu != 0 ? 1 : 0;
    if (bar.system_box != 0) {
      bar.items[0] = box;
      bar.system_menu = 0;
    }
  }
  t->from_system_box = mouse_start != 0 && system_alone != 0 ? 1 : 0;
  t->start_tick = w16_tick_count();
  start(t, mouse_start, lparam, system_alone, has_box);
  run(t);
  finish(t);
}

int32_t w16_menu_state(W16MenuState* out) {
  std::memset(out, 0, sizeof *out);
  const W16MenuTrack* t = g_track;
  if (t == nullptr) return 0;
  out->owner = t->owner;
  out->open_count = static_cast<uint16_t>(t->open);
  out->bar_rect = t->bar;
  for (int32_t level = 0; level <= t->open && level < kW16MenuTrackLevels; ++level) {
    const W16MenuTrackLevel& l = t->levels[level];
    W16MenuLevel& s = out->levels[level];
    s.menu = l.menu;
    s.system_menu = static_cast<uint8_t>(l.system_menu != 0);
    s.count = static_cast<uint16_t>(l.count);
    // No selection, -1, becomes 0xFFFF in the snapshot.
    s.selection = static_cast<uint16_t>(l.selection);
    s.level_rect = level == 0 ? t->bar : l.rect;
    if (l.selection >= 0 && l.selection < kW16MenuItemMax) s.selected_rect = l.items[l.selection];
  }
  out->mouse = static_cast<uint8_t>(t->mouse != 0);
  return 1;
}

int32_t w16_menu_level_rect(uint16_t menu, int32_t item, W16Rect* out) {
  *out = W16Rect{};
  const W16MenuTrack* t = g_track;
  if (t == nullptr) return 0;
  // Only popups are searched; a bar item's rectangle is not found here.
  for (int32_t level = 1; level <= t->open; ++level) {
    const W16MenuTrackLevel& l = t->levels[level];
    if (l.menu != menu || item < 0 || item >= l.count || item >= kW16MenuItemMax) continue;
    *out = l.items[item];
    return 1;
  }
  return 0;
}

int32_t w16_menu_level_item(int32_t level, W16Rect* rect, char* text, int32_t capacity) {
  *rect = W16Rect{};
  if (text != nullptr && capacity > 0) text[0] = '\0';
  const W16MenuTrack* t = g_track;
  if (t == nullptr || level < 1 || level > t->open) return 0;
  const W16MenuTrackLevel& l = t->levels[level];
  if (l.selection < 0 || l.selection >= kW16MenuItemMax) return 0;
  *rect = l.items[l.selection];
  const W16MenuItemView v = w16_menu_track_item(t, level, l.selection);
  if (text != nullptr && capacity > 0 && v.text != nullptr) {
    std::strncpy(text, v.text, static_cast<size_t>(capacity - 1));
    // strncpy adds no NUL when the text fills the buffer: a capacity of 10 gives at most 9
    // characters.
    text[capacity - 1] = '\0';
  }
  return 1;
}

int32_t w16_menu_level_saved(int32_t level, W16Rect* rect, const uint8_t** pixels) {
  *rect = W16Rect{};
  *pixels = nullptr;
  const W16MenuTrack* t = g_track;
  if (t == nullptr || level < 1 || level > t->open) return 0;
  const W16MenuTrackLevel& l = t->levels[level];
  // Hands out the level's own pixel pointer, not a copy, so the caller must neither free it nor
  // keep it beyond the popup.
  if (l.saved_pixels == nullptr || w16_rect_is_empty(l.saved_rect)) return 0;
  *rect = l.saved_rect;
  *pixels = l.saved_pixels;
  return 1;
}
