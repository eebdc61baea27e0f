// Code segment 1008: the shell's empty hooks (routines that other code calls at a few places and
// that do nothing; StubReturnZero_0DF0 answers 0) and the key queue. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

uint32_t DebugBreakHook(uint32_t ret);
uint32_t StubReturnZero_0DF0(uint32_t ret);
uint32_t EmptyHook_102D(uint32_t ret);

// The ten-key queue that window procedures, menu commands and the keyboard pump fill and game code
// empties. A key arriving while ten wait is dropped; 0 means an empty queue, never a key.
uint32_t GetQueuedKey(uint32_t ret);
uint32_t DequeueKey(uint32_t ret);
uint32_t EnqueueKey(uint32_t ret, uint16_t key);
// Queues the letter at `position` of the order menu's key string (string 19 of list 152); the
// position is not checked against the string's length.
uint32_t PostOrderMenuKey(uint32_t ret, uint16_t position);
