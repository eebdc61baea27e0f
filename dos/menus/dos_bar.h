// The DOS menu bar laid over the core's menu bar and the DOS drop-downs over its open popups: the
// bar's record, where a point falls on them and what the core is given for it.
#pragma once
#include <cstdint>

#include "dos/core/surface/dos_surface.h"

struct DosEngine;

inline constexpr uint16_t kDosBarKey = 0xFF01;
inline constexpr int32_t kDosBarItems = 12;
inline constexpr int32_t kDosBarClips = 32;
inline constexpr int32_t kDosDropDownLevels = 7;
inline constexpr uint8_t kDosBarNoMenu = 255;

struct DosBarItem {
  int16_t left, top, right, bottom;  // host pixels of the core's bar item
  uint8_t dos_menu;                  // the DOS menu 0 to 4 its popup leads to, kDosBarNoMenu none
};

struct DosBarState {
  uint8_t shown;
  uint16_t window;                   // the core window whose menu bar it shows
  int16_t left, top, right, bottom;  // the core's menu bar, host pixels, right and bottom exclusive
  int16_t count;                     // 1 to 12
  DosBarItem items[kDosBarItems];
  DosSurface surface;  // half the host size
  int32_t clip_count;
  int32_t clips[kDosBarClips][4];
  int32_t hole_count;
  int32_t holes[kDosBarItems][4];
  uint32_t bar_draws;
  uint32_t drop_sets;                          // level-1 drop-downs shown
  uint16_t level_menu[kDosDropDownLevels + 1];  // the core menu last built for each level, 0 none
  // The drop-down hold: 0 none, 1 held while the core tracks its menu, 2 held after it closed.
  uint8_t hold_state;
  uint64_t hold_start;       // virtual microseconds
  uint64_t last_event_time;  // of the last engine event the module saw
  uint32_t reopens;
  uint32_t holds_ended;
};

// The deepest open drop-down level (7 down to 1) whose box shows on the host frame; 0 when none.
int32_t dos_preskin_top_dropdown(const DosEngine* engine);
// 1 when the host point lies on the drop-down of that level, with the item row under it (-1 none)
// and that row's disabled bit.
int32_t dos_preskin_dropdown_hit(const DosEngine* engine, int32_t level, int32_t x, int32_t y, int32_t* row,
                                 int32_t* disabled);
// 1 with the centre of the core item behind the row (and its command when it is a game option,
// 105 to 112); 0 for a row that cannot be chosen; 2 when the row stands for no core item.
int32_t dos_preskin_dropdown_item_centre(const DosEngine* engine, int32_t level, int32_t row, int16_t* x, int16_t* y,
                                         int32_t* command);
// 1 when the blinking unit's orders can be given (its snapshot reads whole).
int32_t dos_preskin_orders_usable(const DosEngine* engine);

// The core's menus as the DOS bar reads them: the window whose menu bar it shows, a popup's first
// command, and the mnemonic letters that reach a command.
// The first shown child of the desktop with a menu; 0 when none.
uint16_t dos_preskin_main_window();
// The command of the menu's first item that is neither a separator nor a popup; 0 when none.
uint16_t dos_menu_first_command(uint16_t menu);
// 1 when no other item of the menu (separators aside) has the same lower-case mnemonic letter.
int32_t dos_menu_letter_unique(uint16_t menu, int32_t index, char letter);
// The mnemonic letters from depth on that reach the command through the menu's popups, at most
// capacity in all; the path's length, 0 when there is none.
int32_t dos_menu_key_path(uint16_t menu, uint16_t command, char* out, int32_t depth, int32_t capacity, int32_t level);

// Refreshes the bar from the core's menu bar: drawn again only when the bar's items changed, sent
// again only when its visible parts or the core popups showing through it changed.
void dos_preskin_bar_sync(DosEngine* engine);
// Takes the bar out of the overlay list and forgets it.
void dos_preskin_bar_remove(DosEngine* engine);

struct W16MenuState;
// Builds and shows the drop-down of the level from the core's menu state: from the DOS program's
// own table when the popup leads to a DOS menu, else from the popup's items. 1 done (also when the
// level is empty and its box closed), 0 when it could not be shown.
int32_t dos_preskin_dropdown_build(DosEngine* engine, int32_t level, const W16MenuState* state);
// Refreshes the drop-downs of levels 1 to 7 from the core's menu state at the event's time: open
// levels built, closed ones taken away unless the hold keeps them; the hold ends after a second.
void dos_preskin_dropdown_sync(DosEngine* engine, uint64_t time);
// Ends the drop-down hold (a window shown) and refreshes the drop-downs.
void dos_preskin_hold_end(DosEngine* engine);
