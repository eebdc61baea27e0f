// Code segment 1098, the start of the GR user interface: the window classes and system metrics
// measured once at start, the game cursors with their cache, the menu groups, the placement of
// game windows on the desktop, the step of the active animation and the empty debug checkpoints.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// One step of the playing sequence, for the long loops that keep an animation running.
uint32_t UpdateActiveAnimation(uint32_t ret);
// The map and font routines' checkpoints: nothing but their frames (and a step for the three that
// have a statement); the argument words are not read.
uint32_t DebugCheckpointBegin_016A(uint32_t ret);
uint32_t DebugCheckpointEnd_0178(uint32_t ret, uint16_t a, uint16_t b, uint16_t c);
uint32_t DebugCheckpointBegin_0186(uint32_t ret);
uint32_t DebugCheckpointEnd_0194(uint32_t ret, uint16_t a, uint16_t b, uint16_t c, uint16_t d);
uint32_t DebugTraceLabel_01A2(uint32_t ret, uint16_t a, uint16_t b);

// The three solid brushes, the window classes (the main one only without a previous instance),
// the game's control classes, the system metrics and the 16-millisecond message timer. 0 in AX.
uint32_t InitApplication(uint32_t ret, uint16_t instance, uint16_t prev_instance);
// Sets cursor resource id (128 to 147), loading it once; a missing one is asked for again on the
// next call. 0 only asks for the standard arrow and sets nothing.
uint32_t SetGameCursor(uint32_t ret, uint16_t id);
// Moves the port's window to (x, y) keeping its size, a 0 coordinate centring it on that axis; the
// window may reach past the desktop. The port's rectangle follows the window.
uint32_t MoveWindowPortTo(uint32_t ret, FarPtr port, uint16_t x, uint16_t y);
// Centres the port's window on the desktop; the port's rectangle follows the window.
uint32_t CenterWindowPortOnScreen(uint32_t ret, FarPtr port);
// The desktop window's rectangle.
uint32_t GetDesktopRect(uint32_t ret, FarPtr rect);
// Enables (low byte of enable non-zero) or grays the items of a menu group 101, 201, ... 801 in the
// map window's menu, without redrawing the bar.
uint32_t EnableMenuGroup(uint32_t ret, uint16_t group, uint16_t enable);
