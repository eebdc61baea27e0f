// Code segment 1108: the start of world creation with the chosen parameters, and two small routines
// others call, the mouse-click poll and a transition stub. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Generates the world the title menu chose (0 random, 2 the Earth, 3 customised); AX 1.
uint32_t BeginWorldCreation(uint32_t ret);
// Handles one pending message, then reports the mouse button held (1 left, 2 right, 0 none) in
// g_mouseClickButton and where it was, by the window under the mouse, in g_clickX and g_clickY.
uint32_t PollMouseClick(uint32_t ret);
// AX b; a is not read.
uint32_t TransitionStub_1108_01A9(uint32_t ret, uint16_t a, uint16_t b);
