// Code segment 11F0's unit movement of a nation: the active-unit loop with its order tables, and the
// stack walk that unload continues with. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The order codes of the key queue that are not characters.
inline constexpr uint16_t kOrderEndOfTurnClick = 8192;  // the status window's end-of-turn prompt
inline constexpr uint16_t kOrderAbandonTurn = 8193;     // the rest of the game turn is abandoned
inline constexpr uint16_t kOrderRevolution = 0xFFFE;    // -2
inline constexpr uint16_t kOrderQuit = 369;

// AX 0: the nation's movement is over; 1: code 8193 was taken and the caller abandons the game turn.
uint32_t MoveQorUnits(uint32_t ret, uint16_t nation);
// AX: the stack's non-sea unit that follows the unit most closely in slot order, the unit itself when none.
uint32_t FindNextNonShipUnitInStack(uint32_t ret, uint16_t nation, uint16_t unit);
