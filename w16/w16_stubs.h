// Stand-ins for w16 services whose own code comes later: the screen layout, class icon pictures,
// dialogs and controls, menus, cursors and beeps. Each keeps the
// declaration its owner will have and does the least that lets callers run; the owner's header
// takes the declaration over and the matching body in w16_stubs.cpp goes.
#pragma once
#include <cstdint>

// The screen flush and its request count now live with the screen surface.
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_region.h"

struct W16Window;

// Window-position patch (owner: the screen layout). Rewrites the game's window-position record
// in a buffer about to be written while the screen layout is on. Here: changes nothing.
void w16_patch_window_positions(uint32_t buffer, uint32_t count);

// ---- screen layout
// 1 while the host shows the menus natively. Here: never.
int32_t w16_native_menus_active();
// 1 while the System 7 window skin is active. Here: the flag below, which no switch sets.
int32_t w16_skin_active();
extern uint8_t w16_skin_active_flag;
// The first "QOR" top-level window is being created. Here: the flag is kept, the screen keeps its size.
void w16_layout_note_main_window();
extern uint8_t w16_main_window_flag;

// ---- what showing and placing call of the desktop and the screen layout
// The window that fills the screen in the native-window mode, while it is the same window. Here: none.
uint16_t w16_filled_map_window();
// The window rectangle whose client area covers the screen. Here: the window's own rectangle.
W16Rect w16_fill_screen_rect(const W16Window* w);
// The width of the column left of the main window that the small windows take. Here: 0.
int32_t w16_side_column_width(uint16_t window);
// 1 while the host draws the window's frame. Here: never.
int32_t w16_window_frameless(uint16_t window);

// ---- painting
// Painting now lives in w16/user/w16_paint.h.
#include "w16/user/w16_paint.h"

// ---- frames and the desktop: w16/user/w16_frame_paint.h and w16/user/w16_desktop.h
#include "w16/user/w16_desktop.h"
#include "w16/user/w16_frame_paint.h"

// ---- dialogs and controls
// The built-in dialog, standard-control and message-box procedures. Here: DefWindowProc.
uint32_t w16_dialog_class_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t w16_control_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t w16_msgbox_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// Stops with fault 8 unless the controls support the class and style. Here: none is supported.
void w16_check_control_supported(const char* class_name, uint32_t style);
// The control a dialog last had the focus on, or 0. Here: never one.
uint16_t w16_dialog_saved_focus(uint16_t dialog);
// The window that takes the focus when the focus window is disabled, or 0. Here: none.
uint16_t w16_dialog_focus_after_disable(uint16_t window);
// A freed window's dialog record and control state. Here: none kept.
void w16_dialog_forget(uint16_t window);
void w16_control_forget(uint16_t window);

// ---- menus
// The class menu of a top-level window created without one. Here: none loaded (0).
uint16_t w16_menu_load_class_menu(uint16_t instance, uint32_t menu_name);
void w16_menu_destroy(uint16_t menu);
// Menu keyboard handling of WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR and the system commands.
// Here: nothing happens, result 0.
uint32_t w16_menu_key(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t w16_system_command(uint16_t window, uint16_t command, uint32_t lparam);
// The minimise and maximise boxes' press tracking. Here: nothing.
void w16_track_caption_box(uint16_t window, int16_t hit);

// ---- cursors and beeps
// SetCursor: the new cursor is kept and reported; the old one is answered.
uint16_t w16_set_cursor(uint16_t cursor);
extern uint16_t w16_current_cursor;
// A class icon's picture, at most 32 x 32: colours (COLORREF) and mask (1 transparent), 32 entries
// per row; 1, or 0 for no picture. Here: never a picture.
int32_t w16_icon_image(uint16_t icon, uint32_t* colours, uint8_t* mask, int32_t* width, int32_t* height);
// MessageBeep: reported, then the host beeps.
void w16_message_beep(uint16_t type);
