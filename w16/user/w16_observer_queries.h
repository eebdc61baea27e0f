// What the presentations may ask of w16's windows, controls and menus: snapshots and tree walks,
// all read-only. The records are the ones the presentations read as they are. Until the window
// manager, the controls and the menus exist, every question finds no such object.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"
#include "w16/user/w16_queue.h"  // w16_mouse_pos

struct W16WindowInfo {
  uint16_t hwnd;
  char class_name[42];  // at most 39 characters, NUL-filled
  uint32_t style;
  uint32_t ex_style;
  uint16_t id;
  uint16_t parent;  // the desktop for top-level windows
  uint16_t owner;
  uint16_t menu;  // 0 for child windows
  W16Rect window_rect;  // screen
  W16Rect client_rect;  // screen
  uint8_t visible;      // the window's own flag
  uint8_t shown;        // it and every ancestor visible, none minimised
  uint8_t enabled;
  char text[129];  // at most 127 characters, NUL-filled
  uint32_t serial;  // tells a reused handle apart
  W16Rect content_rect;
  W16Rect frame_rects[5];  // inner, caption, system box, minimise box, maximise box
  uint8_t frameless;       // the host draws the frame
};

// The fields of a window's snapshot that say where it lies and whether it shows, as W16WindowInfo
// holds them: for the walks over many windows that read nothing else, at every event.
struct W16WindowPlace {
  uint16_t parent;
  uint8_t shown;
  W16Rect window_rect;
  W16Rect client_rect;
};

struct W16ButtonInfo {
  uint32_t style;
  uint8_t pushed;
  uint8_t focus;
  uint8_t tracking;
};

struct W16EditInfo {
  int16_t anchor;
  int16_t caret;
  uint16_t limit;
  uint8_t focus;
  uint8_t modified;
  uint8_t own_border;
  int16_t length;  // at most 255
  char text[256];
};

inline constexpr int32_t kW16MenuLevels = 8;

struct W16MenuLevel {
  uint16_t menu;
  uint8_t system_menu;
  uint8_t padding;
  uint16_t count;
  uint16_t selection;
  W16Rect level_rect;     // slot 0: the menu bar
  W16Rect selected_rect;  // zero when nothing is selected
};

struct W16MenuState {
  uint16_t owner;
  uint16_t open_count;
  W16Rect bar_rect;
  W16MenuLevel levels[kW16MenuLevels];
  uint8_t mouse;
  uint8_t padding;
};

struct W16MsgBoxButton {
  uint16_t id;
  uint16_t window;
  char label[8];
};

struct W16MsgBoxInfo {
  uint16_t window;
  uint16_t line_count;  // at most 24
  char lines[24][160];
  uint16_t text_x;
  uint16_t text_y;
  uint16_t icon;
  uint16_t button_count;  // at most 3
  uint16_t default_button;
  W16MsgBoxButton buttons[3];
};

// ---- windows: handles are 0 when none or for a bad handle
uint16_t w16_active_window();
uint16_t w16_capture_window();
uint16_t w16_focus_window();
uint16_t w16_desktop_window();
uint16_t w16_first_child(uint16_t window);
uint16_t w16_next_sibling(uint16_t window);
// 1, or 0 with the record zeroed.
int32_t w16_window_info(uint16_t window, W16WindowInfo* out);
int32_t w16_window_place(uint16_t window, W16WindowPlace* out);
// The client origin and visible region; 0, or -1 for a window that is not live.
int32_t w16_visible_region(uint16_t window, int32_t* x, int32_t* y, W16Region* out);
// The visible region of the whole window rectangle; 0 or -1.
int32_t w16_window_region(uint16_t window, W16Region* out);
// The client (or window) origin and its region clipped by the listed windows; 0 or -1.
int32_t w16_clip_region(uint16_t window, int32_t client, const uint16_t* windows, int32_t count, int32_t* x, int32_t* y,
                        W16Region* out);
int32_t w16_rect_hits_window(const W16Rect* rect);
// 1 with the outline and kind 3 while a move or size tracking runs, else 0.
int32_t w16_tracking_rect(W16Rect* out, int32_t* kind);
uint16_t w16_cursor_handle();
// 1 with the hot spot of the current cursor, else 0 with -1, -1.
int32_t w16_cursor_hotspot(int32_t* x, int32_t* y);

// ---- controls: 1, or 0 with the record zeroed when the window is no living control of the class
int32_t w16_button_info(uint16_t window, W16ButtonInfo* out);
int32_t w16_edit_info(uint16_t window, W16EditInfo* out);
int32_t w16_edit_caret(uint16_t window, int32_t position, int16_t* x, int16_t* y);
// 1 with count, selection and top, or 0 with 0, -1 and 0.
int32_t w16_listbox_info(uint16_t window, int32_t* count, int32_t* selection, int32_t* top);
int32_t w16_listbox_item_height(uint16_t window);  // at least 1; 0 for no list box
const char* w16_listbox_item_text(uint16_t window, int32_t item);  // null for a bad handle or item
int32_t w16_msgbox_info(uint16_t window, W16MsgBoxInfo* out);

// ---- menus
int32_t w16_menu_state(W16MenuState* out);  // 1 while a menu loop runs, else 0, zeroed
// The highlighted item of open popup level 1 to 3: 1 with its rectangle and text, else 0.
int32_t w16_menu_level_item(int32_t level, W16Rect* rect, char* text, int32_t capacity);
// 1 with the item's rectangle when the menu is an open popup level's, else 0.
int32_t w16_menu_level_rect(uint16_t menu, int32_t item, W16Rect* out);
int32_t w16_menu_item_count(uint16_t menu);  // -1 for 0 or an unknown menu
// An item by command id, or by position with MF_BYPOSITION (0x400) in flags: its flags or text.
int32_t w16_menu_item_flags(uint16_t menu, int32_t item, uint32_t flags);       // -1 for none
const char* w16_menu_item_text_at(uint16_t menu, int32_t item, uint32_t flags);  // null for none
int32_t w16_menu_item_id(uint16_t menu, int32_t position);                      // -1 for none
// The text up to a tab without its "&" marks ("&&" gives "&"), cut to size - 1 and terminated;
// *mark is the output index of the character after a single "&", -1 when none. The output length.
int32_t w16_menu_text_parse(const char* text, char* out, int32_t size, int32_t* mark);
