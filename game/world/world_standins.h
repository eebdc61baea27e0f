// STAND-IN(game): the world room's routines that the shell calls (segments 10E8 and 1148), until
// their segments arrive. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// STAND-IN(game): builds no colour table.
uint32_t InitGameColorTables(uint32_t ret);
// Empty in the game as well: it enters and leaves.
uint32_t DebugShutdownStub(uint32_t ret);
