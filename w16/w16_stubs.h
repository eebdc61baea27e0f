// Stand-ins for w16 services whose own code comes later:
// painting and placing, frames, dialogs and controls, menus, cursors and beeps. Each keeps the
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

// ---- what showing and placing call of painting and the desktop
// Invalidates a shown window whole, with its descendants. Here: the client areas join the update
// regions with erase pending; no message.
void w16_invalidate_all(W16Window* w);
// Paints the desktop part of a screen rectangle and invalidates every window tree under it but
// the one left out. Here: the rectangle joins the update regions of the shown windows it meets;
// no message, nothing drawn.
void w16_repaint_screen_rect(const W16Rect& rect, uint16_t leave_out);
// Paints the desktop and the icon titles inside a screen rectangle. Here: nothing drawn.
void w16_paint_desktop(const W16Rect& rect);
// The title rectangle under a minimised window at a window rectangle. Here: empty.
void w16_icon_title_rect(const W16Window* w, const W16Rect& window_rect, W16Rect* out);

// ---- painting
// WM_NCPAINT to every visible window of the tree. Here: nothing repainted.
void w16_repaint_frames(uint16_t window);
// Adds a screen region to the update regions of the window tree. Here: nothing is invalidated.
void w16_invalidate_tree(const W16Region* region);
// The default WM_PAINT: BeginPaint and at once EndPaint. Here: nothing to paint.
void w16_default_paint(uint16_t window);

// ---- frames
// Paints a window's whole frame. Here: nothing drawn.
void w16_paint_frame(W16Window* w);
// Draws a window's menu bar, clipped to the region. Here: nothing drawn.
void w16_draw_menu_bar(const W16Window* w, const W16Region* clip, const W16Rect& bar);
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
// MessageBeep: reported, then the host beeps.
void w16_message_beep(uint16_t type);
