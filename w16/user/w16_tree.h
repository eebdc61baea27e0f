// The window tree under the desktop: sibling links and z-order, ownership, the active window
// and the focus, the lookup of the window under a point, and the message and freeing halves
// of destruction. Every walk that sends messages takes its windows as (handle, serial) first
// or checks its next step that way, since a procedure may destroy windows meanwhile.
#pragma once
#include <cstdint>

#include "w16/user/w16_window.h"

// Follows parents up to the desktop; a top-level window and a dead handle give themselves.
uint16_t w16_top_level_of(uint16_t window);
// 1 when owner lies on the window's owner chain (not the window itself).
int32_t w16_is_owned_by(uint16_t window, uint16_t owner);
// 1 when ancestor lies on the window's parent chain (not the window itself).
int32_t w16_is_descendant(uint16_t window, uint16_t ancestor);
// 1 when the window and every ancestor below the desktop is visible and none of the ancestors is minimised.
int32_t w16_window_visible(const W16Window* w);

// At the head of the parent's child list (reported as raised to the top).
void w16_link_window_top(W16Window* w);
// At the end of the parent's child list (reported with the sibling it now follows).
void w16_link_window_bottom(W16Window* w);
void w16_unlink_window(W16Window* w);
// Brings a top-level window and the top-level windows it owns to the top; what was hidden of
// them before is invalidated.
void w16_raise_window(uint16_t window);

void w16_activate_window(uint16_t window);
void w16_activate_next(uint16_t window);
void w16_set_focus_window(uint16_t window);
// The activation line of the diagnostic output.
void w16_log_activate(uint16_t window, uint16_t previous);

// The deepest enabled, visible window under a screen point, starting at the window.
uint16_t w16_child_from_point(uint16_t window, int32_t x, int32_t y);

// WM_DESTROY top-down and WM_NCDESTROY bottom-up over the window and its children.
void w16_send_destroy(uint16_t window);
// Frees the window's record and those of its children, without messages.
void w16_free_window(uint16_t window);

// The top-level windows in z-order, topmost first; the number written (at most capacity).
int32_t w16_top_level_list(W16WindowRef* out, int32_t capacity);
// WM_PALETTECHANGED (wParam = window) to each top-level window in z-order.
void w16_broadcast_palette_changed(uint16_t window);
