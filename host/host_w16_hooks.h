// The five hooks the host hands the Win16 layer: the native-window trace, the question whether
// a window shows in a native window of its own, the native menu loop with its key forwarding
// and the outline of a tracked native window. The host installs each when its mode begins; an
// unset hook does nothing and answers no.
#pragma once
#include <cstdint>

inline void host_w16_unset_trace(const char*, uint32_t, uint32_t, const char*) {}
inline int32_t host_w16_unset_window_shown(uint16_t) { return 0; }
inline uint16_t host_w16_unset_menu_loop(int32_t, uint16_t) { return 0; }
inline void host_w16_unset_menu_key(uint16_t, uint16_t, uint32_t) {}
inline void host_w16_unset_track(uint16_t, int32_t, const int16_t*, const int16_t*) {}

struct W16HostHooks {
  // A named event of w16 (name, two numbers, a text or null) for the native-window trace file.
  void (*nw_trace)(const char* name, uint32_t a, uint32_t b, const char* text) = host_w16_unset_trace;
  // 1 while the host shows that top-level window in a visible native window of its own.
  int32_t (*native_window_shown)(uint16_t window) = host_w16_unset_window_shown;
  // Shows the host's menu bar for the menu-bar window, opened by the mouse (flag 1) or by Alt
  // and the key; the chosen item's id, or 0.
  uint16_t (*native_menu_loop)(int32_t mouse, uint16_t key) = host_w16_unset_menu_loop;
  // A key message for the host window that shows the native menu, while that menu is open.
  void (*forward_menu_key)(uint16_t message, uint16_t wparam, uint32_t lparam) = host_w16_unset_menu_key;
  // Phase 1 at the start and after each change, 0 at the end; each rectangle is four 16-bit
  // values (left, top, right, bottom).
  void (*track_native_window)(uint16_t window, int32_t phase, const int16_t* start,
                              const int16_t* current) = host_w16_unset_track;
};
inline W16HostHooks w16_host_hooks;  // the hooks in force

inline void host_nw_trace(const char* name, uint32_t a, uint32_t b, const char* text) {
  w16_host_hooks.nw_trace(name, a, b, text);
}
inline int32_t host_native_window_shown(uint16_t window) { return w16_host_hooks.native_window_shown(window); }
inline uint16_t host_native_menu_loop(int32_t mouse, uint16_t key) { return w16_host_hooks.native_menu_loop(mouse, key); }
inline void host_forward_menu_key(uint16_t message, uint16_t wparam, uint32_t lparam) {
  w16_host_hooks.forward_menu_key(message, wparam, lparam);
}
inline void host_track_native_window(uint16_t window, int32_t phase, const int16_t* start, const int16_t* current) {
  w16_host_hooks.track_native_window(window, phase, start, current);
}
