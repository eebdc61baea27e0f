// Code segment 1008, the shell's empty hooks: routines that other code calls at a few places and
// that do nothing (StubReturnZero_0DF0 answers 0). Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

uint32_t DebugBreakHook(uint32_t ret);
uint32_t StubReturnZero_0DF0(uint32_t ret);
uint32_t EmptyHook_102D(uint32_t ret);
