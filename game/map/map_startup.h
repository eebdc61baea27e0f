// Code segment 11E8, the rest of it: the start-up check of free memory and resources (a refusal
// ends the program), the two low-resources warnings of the game's turns, the start-up tables (the
// EGA colours, the blank tile, the screen buffer, the seeds, the name lists), the wait for timer
// ticks while messages flow, the test for a waiting key, and an empty routine.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "w16/w16_imports.h"

// What the checks measure, through routines a test can replace: w16's GetFreeSpace and
// GetFreeSystemResources by default.
struct MapResourceMeters {
  uint32_t (*free_space)(uint16_t flags) = GetFreeSpace;
  uint16_t (*free_resources)(uint16_t kind) = GetFreeSystemResources;
};
inline MapResourceMeters map_resource_meters;

// Ends the program with exit code 1 after its message box when less than 2,500,000 bytes or 35 per
// cent of the GDI or system resources are free.
uint32_t CheckStartupResources(uint32_t ret);
// Each warning at most once per run; the second not in the same call as the first.
uint32_t CheckLowResourcesWarning(uint32_t ret);
// The name lists' strings are cut at 31 characters to fit their 32-byte slots.
uint32_t InitGraphicsAndNameTables(uint32_t ret);
// Sets g_delayTicks and pumps messages until TimerProc has brought it to 0.
uint32_t DelayTimerTicks(uint32_t ret, uint16_t ticks);
// Takes the waiting keyboard messages into the key queue; AL 1 when a key waits there. Other
// messages stay queued.
uint32_t IsKeyPending(uint32_t ret);
uint32_t EmptyStub_11E8_0296(uint32_t ret);
