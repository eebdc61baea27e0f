// Code segment 1218, the status window: a framed tool window whose picture is only ever a copy of
// the 160 x 329 back port g_statusBackPort, with the palace, information and unit panels stacked in
// it; a press and release on the unit panel queues kUnitPanelClickKey, on the palace panel it shows
// the palace. Game-function convention (see game/map/map_screen_buffer.h); WdwStatusProc pops its
// own ten argument bytes.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The key queue's code for a click on the unit panel.
inline constexpr uint16_t kUnitPanelClickKey = 0x2000;
// The procedure's calls of the toggle and the cursor.
inline constexpr uint32_t kStatusProcToggleReturn = 0x121800F9, kStatusProcTrackReturn = 0x12180182;

uint32_t WdwStatusProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t WdwStatusOpen(uint32_t ret);
uint32_t HandleStatusWindowSize(uint32_t ret, uint32_t unused);
uint32_t TrackStatusWindowMouse(uint32_t ret, uint32_t unused);
uint32_t ToggleStatusWindow(uint32_t ret);
uint32_t RedrawStatusWindow(uint32_t ret, FarPtr port);
// The panel's rectangle from the window's client area, into rect; DX:AX rect.
uint32_t GetStatusPalaceRect(uint32_t ret, FarPtr rect);
uint32_t GetStatusInfoRect(uint32_t ret, FarPtr rect);
uint32_t GetStatusUnitRect(uint32_t ret, FarPtr rect);
