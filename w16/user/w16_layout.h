// The screen layout: the game screen follows the host's layout size, and the host's requests for
// native menu bars, the window skin, the map window filling the screen and frameless windows
// whose frames the host draws. Requests are plain stores; an unfiltered PeekMessage applies them
// in a fixed order (screen size, native menus, skin, map fill and frameless frames), never while
// a tracking loop runs and, all but the screen size, never while a window holds the capture, so
// that no loop sees its windows move under it. Every change is written to the host's
// native-window trace.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"
#include "w16/user/w16_place.h"  // w16_layout_screen, the size the stored positions belong to
#include "w16/user/w16_window.h"

// Called with the layout-screen size when the game has stored its window positions; start-up
// puts its settings writer here. Unset, nothing is kept.
inline int32_t w16_layout_screen_unset_hook(int32_t, int32_t) { return 0; }
inline int32_t (*w16_layout_screen_hook)(int32_t width, int32_t height) = w16_layout_screen_unset_hook;

// Set once the first top-level window of class "QOR" is made: from then on the screen follows the
// host's layout size.
extern uint8_t w16_main_window_flag;

// The window manager's reset: requests, states, the filled window and the main-window flag cleared.
void w16_layout_reset();
// CreateWindow of the first "QOR" top-level window: the flag set, the screen resized to the host's
// first layout size.
void w16_layout_note_main_window();

// The game screen's new size, held within 640..2726 x 480..1600; the desktop window follows.
void w16_resize_game_screen(int32_t width, int32_t height);

// The steps of an unfiltered PeekMessage, in this order.
void w16_follow_host_screen_size();
void w16_apply_native_menus();
void w16_apply_skin();
void w16_update_native_windows();  // the map fill, then the frameless windows
void w16_update_map_fill();
void w16_update_frameless();

// 1 when the host must lay out its native windows again, given the size of its last layout.
int32_t w16_native_relayout_needed(int32_t width, int32_t height);

// Native menus: while active, menu bars are not part of w16 frames and the host shows them.
void w16_request_native_menus(int32_t on);
int32_t w16_native_menus_active();
// The first shown top-level window with a menu while native menus are active (0 otherwise), its
// menu and the menus' change serial.
uint16_t w16_menu_bar_window(uint16_t* menu, uint32_t* serial);
// Posts that window WM_SYSCOMMAND with SC_MOUSEMENU + HTMENU; 1 when posted.
int32_t w16_open_native_menu();

// The window skin.
void w16_set_skin(int32_t on);
int32_t w16_skin_active();

// The map fill: while requested, the first shown "QOR" window fills the screen with its client area.
void w16_set_map_fill(int32_t on);
// The window rectangle whose client area covers exactly the screen.
W16Rect w16_fill_screen_rect(const W16Window* w);
// The filled window while it is still the same window, else null (0).
W16Window* w16_filled_map_record();
uint16_t w16_filled_map_window();
// 1 while the host draws this window's frame.
int32_t w16_window_frameless(uint16_t window);

// _lwrite's hook: rewrites the game's 26-byte window-position record at 1420:17B2 with the
// windows' own rectangles and records the screen size they belong to.
void w16_patch_window_positions(uint32_t buffer, uint32_t count);

// The width of the column left of the main window that the small map and status windows take.
int32_t w16_side_column_width(uint16_t window);
