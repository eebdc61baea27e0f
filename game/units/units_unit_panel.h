// Code segment 11F0's active-unit panel of the status window, the input flush the waiting routines
// share, and the map square tests and redraws made for the human player's eyes. Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The panel's unit that stands for the end-of-turn prompt; nation -1 leaves the panel empty.
inline constexpr uint16_t kEndOfTurnPrompt = 128;

uint32_t RedrawMapSquareIfSeenByHuman(uint32_t ret, uint16_t x, uint16_t y);
uint32_t RedrawUnitSquareIfVisibleToHuman(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t DrawUnitInfoPanel(uint32_t ret, uint16_t nation, uint16_t unit);
// AL non-zero when the square's 32 x 32 cell meets the map window's client area.
uint32_t IsMapSquareOnScreen(uint32_t ret, uint16_t x, uint16_t y);
// The mouse record cleared, every waiting keyboard and client-area mouse message dropped, the key
// queue emptied.
uint32_t FlushInputEvents(uint32_t ret);
