// Code segment 11C0's routines that show the human's units as they act: the active unit's blinking
// while the loop waits for input, the move animation, the view kept on a square, and the unit stack
// dialog of a clicked square. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Waits for a key or a click while the unit (128: the end-of-turn prompt) blinks.
uint32_t BlinkActiveUnitUntilInput(uint32_t ret, uint16_t nation, uint16_t unit);
// Slides the unit's picture from its square one square on in the direction, in nine frames.
uint32_t AnimateUnitMove(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t direction);
// Re-centres the view on the square unless it lies well inside it (the edge columns and rows are outside).
uint32_t EnsureSquareInMapView(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);

// AX: the unit picked last (woken, its orders cleared), else the square's best defender.
uint32_t ShowUnitStackDialog(uint32_t ret, uint16_t nation, uint16_t unit);
// Draws the rows into the current GR port; AX: the selected row's unit (woken), else the best defender.
uint32_t DrawUnitStackList(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t selected_row);
// The dialog's own modal loop; *item_hit receives the item hit (101 the button, row + 2 a row). AX 1.
uint32_t RunUnitStackDialogLoop(uint32_t ret, FarPtr dialog, FarPtr item_hit);
uint32_t UnitStackDialogSubclassProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
