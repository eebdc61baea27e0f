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
// Dialogs: w16/user/w16_dialog.h and w16/user/w16_dlgmgr.h. The standard controls and the message
// box: w16/user/w16_control.h and w16/user/w16_msgbox.h
#include "w16/user/w16_control.h"
#include "w16/user/w16_dialog.h"
#include "w16/user/w16_dlgmgr.h"
#include "w16/user/w16_msgbox.h"

// ---- menus
// The one flag that lets a single modal tracking loop run at a time. Here: the plain flag.
// enter: 1 after setting it, 0 when it was set already.
int32_t w16_tracking_enter();
void w16_tracking_leave();
int32_t w16_tracking_active();
// Counts changes of any menu, so that the host knows when to rebuild its native bar. Here: 0.
uint32_t w16_menu_serial();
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
