// The questions the 68000-edition core and its phase tracker ask of the running game, as one table
// of routines: the controller's readers by default, a test's fake game while it runs. Top-level
// windows answer parent 0.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "w16/gdi/w16_region.h"
#include "w16/user/w16_observer_queries.h"

struct CallEvent;

struct M68GameReads {
  uint16_t (*read16)(FarPtr address, int32_t* ok);
  uint32_t (*call_arg32)(const CallEvent& event, uint32_t slot);
  uint16_t (*call_arg16)(const CallEvent& event, uint32_t slot);
  uint16_t (*reg_ax)();
  uint16_t (*active_window)();
  int32_t (*window_info)(uint16_t window, W16WindowInfo* out);  // 1/0
  uint16_t (*first_child)(uint16_t window);
  uint16_t (*next_sibling)(uint16_t window);
  int32_t (*edit_info)(uint16_t window, W16EditInfo* out);  // 1/0
  int32_t (*menu_state)(W16MenuState* out);                 // 1 while a menu is tracked
  int32_t (*cursor_resource)();
  uint16_t (*focus_window)();
  int32_t (*client_region)(uint16_t window, W16Region* out);  // 1/0: the visible client region
  uint32_t (*read_block)(FarPtr address, void* buffer, uint32_t count);  // the bytes read  // the resource id the game's cursor was loaded from, 0 unknown
  // A window's menu-bar item rectangles (at most capacity) and its menu; an item of a menu, 1/0.
  int32_t (*menu_bar_items)(uint16_t window, uint16_t* menu, Rect16* rects, int32_t capacity);
  int32_t (*menu_item)(uint16_t menu, int32_t index, CoreMenuItem* out);
  // An open message box's lines and buttons, 1/0; the desktop window.
  int32_t (*dialog_content)(uint16_t window, W16MsgBoxInfo* out);
  uint16_t (*desktop_window)();
  // The dialogs' controls (a table that leaves them out answers "no such control"): a button's
  // record, 1/0; a list box's item count and selection (-1 when not a list box, or none) and an
  // item's text cut to size - 1 bytes (the bytes copied, -1 for a bad item); an edit position's
  // pixel place in the control's client area, 1/0; a window's client origin on the screen with its
  // visible rectangles, 1/0; the game screen's size.
  int32_t (*button_info)(uint16_t window, W16ButtonInfo* out) = [](uint16_t, W16ButtonInfo*) { return 0; };
  int32_t (*listbox_count)(uint16_t window) = [](uint16_t) { return -1; };
  int32_t (*listbox_selection)(uint16_t window) = [](uint16_t) { return -1; };
  int32_t (*listbox_text)(uint16_t window, int32_t item, char* buffer, int32_t size) =
      [](uint16_t, int32_t, char* buffer, int32_t size) {
        if (buffer != nullptr && size > 0) buffer[0] = 0;
        return -1;
      };
  int32_t (*edit_caret)(uint16_t window, int32_t position, int16_t* x, int16_t* y) =
      [](uint16_t, int32_t, int16_t*, int16_t*) { return 0; };
  int32_t (*window_region)(uint16_t window, int32_t* x, int32_t* y, W16Region* out) =
      [](uint16_t, int32_t*, int32_t*, W16Region*) { return 0; };
  void (*screen_size)(int32_t* width, int32_t* height) = [](int32_t* w, int32_t* h) { *w = 640, *h = 480; };
};

extern M68GameReads m68_game_reads;
// The controller's readers.
M68GameReads m68_game_reads_default();
