// Stand-ins for w16 services whose own code comes later: class icon pictures,
// dialogs and controls, menus, scroll bars, cursors and beeps. Each keeps the
// declaration its owner will have and does the least that lets callers run; the owner's header
// takes the declaration over and the matching body in w16_stubs.cpp goes.
#pragma once
#include <cstdint>

// The screen flush and its request count now live with the screen surface.
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_region.h"

struct W16Window;

// ---- screen layout: w16/user/w16_layout.h (native menus, skin, main-window flag, position patch)
#include "w16/user/w16_layout.h"

// ---- painting
// Painting now lives in w16/user/w16_paint.h.
#include "w16/user/w16_paint.h"

// ---- frames and the desktop: w16/user/w16_frame_paint.h and w16/user/w16_desktop.h
#include "w16/user/w16_desktop.h"
#include "w16/user/w16_frame_paint.h"
// Redraws one standard scroll bar (0 horizontal, 1 vertical) of a shown window. Here: nothing drawn.
void w16_redraw_scroll_bar(uint16_t window, int32_t bar);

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

// ---- menus: w16/user/w16_menu.h (records) and w16/user/w16_menu_track.h (the loop, the tracking flag)
#include "w16/user/w16_menu.h"
#include "w16/user/w16_menu_track.h"
// Scroll-bar tracking started from WM_SYSCOMMAND (bar 1 vertical, 0 horizontal). Here: nothing.
void w16_scroll_track(uint16_t window, int32_t bar, uint32_t point);
// The window commands of WM_SYSCOMMAND other than the menu and scroll-bar ones. Here: nothing.
void w16_window_command(uint16_t window, uint16_t wparam, uint32_t lparam);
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
