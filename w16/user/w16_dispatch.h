// Taking messages out of the one queue and handing them to window procedures: PeekMessage with
// its mouse routing, double clicks and the activation a press brings, TranslateMessage and
// DispatchMessage, and the hooks through which the window manager takes part in them.
#pragma once
#include <cstdint>

#include "w16/user/w16_queue.h"

// A click the host injects on a native frame: the next `count` routed messages other than moves
// within 2 pixels of the point still hit the window through its hidden frame.
struct W16ForcedHit {
  uint16_t window;
  int16_t x;
  int16_t y;
  int32_t count;
};

inline constexpr const char* kW16RoutedMouseLostText = "a mouse message left the input queue while it was routed";
inline constexpr const char* kW16NoDispatchText =
    "DispatchMessage to a window: the window manager is not implemented yet (phase 4)";
// Virtual time an empty PeekMessage, or a WM_PAINT handed out again without progress, costs.
inline constexpr uint64_t kW16EmptyPollUs = 1000;

// The window manager's reset: the double-click record and the forced hit cleared, the queue's
// window filter and dispatch function and both mouse hooks installed.
void w16_dispatch_reset();

// Fills in window, message, wParam, lParam and hit-test code of a raw mouse entry; 0 drops it.
int32_t w16_route_mouse(W16QueuedMessage* entry);
// Runs just before a routed mouse message is handed out with PM_REMOVE; non-zero drops it.
int32_t w16_mouse_activate_check(W16QueuedMessage* entry);
// The deepest window under a screen point, for the routing; 0 for none.
uint16_t w16_window_from_point(int32_t x, int32_t y);
void w16_force_hit(uint16_t window, int16_t x, int16_t y, int32_t count);
const W16ForcedHit& w16_forced_hit();

// The queue's window filter: 1 when the message window is the filter window or lies under it.
int32_t w16_window_filter(uint16_t filter_window, uint16_t message_window);
// The queue's dispatch function: the window procedure's result, 0 for a handle that is not live.
int32_t w16_dispatch_to_window(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam, uint32_t time,
                               int16_t x, int16_t y);
