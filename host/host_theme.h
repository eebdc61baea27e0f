// Dark mode: the host follows the desktop's light or dark app theme through four optional
// routines of the system's theme library (bound by ordinal, all or none) and the desktop window
// manager's dark title-bar attribute, whose number changed between Windows builds. The
// decisions are here; the system beneath them is a table tests replace.
#pragma once
#include <cstdint>

// The theme library's routines as they are called (window handles as void*).
using HostThemeSetMode = int32_t (*)(int32_t mode);           // ordinal 135: 2 dark, 3 light
using HostThemeAllowWindow = int32_t (*)(void* window, int32_t allow);  // ordinal 133
using HostThemeVoid = void (*)();                             // ordinals 104 and 136
using HostThemeAny = void (*)();

struct HostThemeOps {
  // The Windows build number, 0 when the version cannot be read or is below 10.
  uint32_t (*windows_build)();
  // A routine of the system folder's theme library by ordinal, null when missing.
  HostThemeAny (*theme_ordinal)(uint16_t ordinal);
  // The current user's "AppsUseLightTheme" value: 1 with it, 0 when missing or unreadable.
  int32_t (*apps_use_light_theme)(uint32_t* value);
  // The desktop window manager's 32-bit window attribute (a flag or a colour 0x00BBGGRR).
  void (*set_window_attribute)(void* window, uint32_t attribute, uint32_t value);
  // Makes the window re-evaluate its frame without moving, sizing, reordering or activating it.
  void (*frame_changed)(void* window);
};
const HostThemeOps& host_theme_ops_default();
HostThemeOps& host_theme_ops();

// Binds the build number and the four routines; only the first call does anything.
void host_theme_init();
// Forgets the binding so the next host_theme_init binds again (for a replaced table).
void host_theme_unbind();
uint32_t host_windows_build();
// 1 when all four routines were bound.
int32_t host_theme_routines_bound();
// 1 when the desktop's apps use the dark theme; also kept as the last answer.
int32_t host_system_dark();
// The last answer of host_system_dark, read by the native windows and the host's dialogs.
uint32_t host_system_dark_last();
// Applies the answer to the process and to the host window (the Modern look also makes it dark);
// with frame_change the window's frame is redrawn at once.
void host_apply_theme(int32_t frame_change);
void host_apply_theme_to(void* window, int32_t frame_change);
// A dark or light title bar for one window.
void host_dark_title(void* window, int32_t dark);
// The attribute that darkens a title bar on this build: 19 or 20, 0 on builds up to 17762.
uint32_t host_dark_title_attribute(uint32_t build);
// The Modern look: while it is shown the host window's title bar is dark.
void host_set_modern_look(int32_t on);
int32_t host_modern_look();
// The host window's title bar after a pump pass: dark, and on build 22000 or later in the Modern
// colours, while the Modern compositor draws over the windows style; back to the system's
// colours when that ends. Only a change is applied; a new window starts with nothing applied.
void host_title_bar_refresh(void* window);
// 1 when a settings-change notification names the colour set.
int32_t host_is_colour_set_change(const char16_t* text);
