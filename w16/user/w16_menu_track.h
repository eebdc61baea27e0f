// The menu loop: system keys and the menu system commands of DefWindowProc, the modal loop that
// highlights the bar, opens popups and talks to the game with the menu messages, the snapshot the
// presentations read, and the one tracking flag that lets a single modal tracking loop run.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"
#include "w16/user/w16_menu.h"

inline constexpr uint16_t kWmCommand = 0x0111;
inline constexpr uint16_t kWmInitMenu = 0x0116;
inline constexpr uint16_t kWmInitMenuPopup = 0x0117;
inline constexpr uint16_t kWmMenuSelect = 0x011F;
inline constexpr int32_t kW16MenuTrackLevels = 4;  // the bar and three popups

// Menu event kinds reported to the presentation observer.
inline constexpr uint16_t kW16MenuEventLoop = 16;   // begin (item 1) and end (item 0)
inline constexpr uint16_t kW16MenuEventOpen = 17;
inline constexpr uint16_t kW16MenuEventSelect = 18;
inline constexpr uint16_t kW16MenuEventClose = 19;

struct W16MenuTrackLevel {
  uint16_t menu;
  int32_t system_box;   // level 0 only: item 0 is the system box, item i >= 1 bar item i - 1
  int32_t system_menu;  // the level shows the system menu or lies below it
  int32_t count;
  int32_t selection;    // -1 none
  W16Rect rect;         // popups only; the bar's is the track's bar rectangle
  W16Rect items[kW16MenuItemMax];
  W16Rect saved_rect;
  uint8_t* saved_pixels;  // row by row, null when nothing was saved
  uint32_t* saved_tags;   // null while chrome tagging is off
};

struct W16MenuTrack {
  uint16_t owner;
  int32_t open;  // popups open: 0 to 3
  W16MenuTrackLevel levels[kW16MenuTrackLevels];
  W16Rect bar;
  int32_t mouse;
  int32_t ended;
  uint16_t chosen_id;
  int32_t chosen;
  int32_t system_command;
  uint32_t system_lparam;
  uint16_t system_menu;  // 0 when the window shows no system box
  int32_t from_system_box;
  uint32_t start_tick;
};

// What an item of a level is: a record's item, the system box, or nothing known.
struct W16MenuItemView {
  int32_t known;
  uint16_t flags;
  uint16_t id;  // a popup's menu for MF_POPUP and the system box
  const char* text;
};
W16MenuItemView w16_menu_track_item(const W16MenuTrack* t, int32_t level, int32_t item);

// ---- the tracking flag, shared by every modal tracking loop
int32_t w16_tracking_enter();  // 1 after setting it, 0 when it was set already
void w16_tracking_leave();
int32_t w16_tracking_active();
// Clears the pending key, the flag and the running loop (the window manager's reset).
void w16_menu_loop_reset();
// The running loop, null when none.
W16MenuTrack* w16_menu_track_current();

// DefWindowProc's WM_SYSKEYDOWN, WM_SYSKEYUP and WM_SYSCHAR; 0.
uint32_t w16_menu_syskey(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// DefWindowProc's WM_SYSCOMMAND: the menu commands here, scroll bars and window commands passed on; 0.
uint32_t w16_menu_syscommand(uint16_t window, uint16_t wparam, uint32_t lparam);
// Runs the loop until it ends; a choice reaches the game only as a posted message.
void w16_menu_loop(uint16_t window, int32_t mouse_start, uint32_t lparam, int32_t system_alone);

// Selects an item of a level (-1 none): the highlight, the report and WM_MENUSELECT.
void w16_menu_select(W16MenuTrack* t, int32_t level, int32_t item);
// WM_MENUSELECT for the level's selection; ends the loop when the window is gone.
void w16_menu_send_select(W16MenuTrack* t, int32_t level);
// The first (direction 1) or last (-1) selectable item at or after / before a start, wrapping; -1 none.
int32_t w16_menu_selectable(const W16MenuTrack* t, int32_t level, int32_t start, int32_t direction);

// 1 with the saved rectangle and pixels of open popup level 1 to 3, else 0.
int32_t w16_menu_level_saved(int32_t level, W16Rect* rect, const uint8_t** pixels);
