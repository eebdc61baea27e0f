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
// ---- scroll bars: w16/user/w16_scroll.h
#include "w16/user/w16_scroll.h"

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
// A command's MF_GRAYED | MF_DISABLED bits in the menu tree, or -1 when it is not there. Here: -1.
int32_t w16_menu_command_state(uint16_t menu, uint16_t command);
// 1 with the popup of the menu bar that holds the command (0 for a bar item) and its position,
// else 0. Here: 0.
int32_t w16_menu_command_popup(uint16_t menu, uint16_t command, uint16_t* popup, int32_t* position);

// ---- cursors, icons and beeps: w16/user/w16_cursor.h and w16/user/w16_services.h
#include "w16/user/w16_cursor.h"
#include "w16/user/w16_services.h"
