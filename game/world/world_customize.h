// Code segment 1108: the start of world creation with the chosen parameters, the customise-world
// dialog, and two small routines others call, the mouse-click poll and a transition stub. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Generates the world the title menu chose (0 random, 2 the Earth, 3 customised); AX 1.
uint32_t BeginWorldCreation(uint32_t ret);
// Handles one pending message, then reports the mouse button held (1 left, 2 right, 0 none) in
// g_mouseClickButton and where it was, by the window under the mouse, in g_clickX and g_clickY.
uint32_t PollMouseClick(uint32_t ret);
// AX b; a is not read.
uint32_t TransitionStub_1108_01A9(uint32_t ret, uint16_t a, uint16_t b);
// The four world parameters (land mass, temperature, climate, age) chosen on picture 140 in dialog
// 143, through params: AX 0 confirmed, 1 cancelled, -1 when the dialog or its picture cannot be
// opened.
uint32_t CustomizeWorldDialog(uint32_t ret, FarPtr params);
// The dialog's window procedure while it runs (callee pops its 10 argument bytes).
uint32_t CustomizeWorldWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// Fills the room's call-through slot (the program at start-up, the game's test fixture).
void world_install_window_procs();
