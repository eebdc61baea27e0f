// Code segment 1170, the choice of a city's production: the list of what the city may build, the
// computer's weighting of it (the lowest value wins) and the human's list dialog with the advisor's
// two recommendations, with its modal loop and the subclass procedure that ends it. Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The production code the city builds next (0-27 a unit type, -1 to -45 an improvement or wonder),
// 99 when the production stays, or 1, 3 or 7 from the count of the nation's units before any
// weighing (a nation without units, the barbarians).
uint32_t ChooseCityProduction(uint32_t ret, uint16_t nation, uint16_t city);
// Appends the turns the city needs for a cost in tens of shields (1 to 999) to g_messageText.
uint32_t AppendTurnsToComplete(uint32_t ret, uint16_t city, uint16_t cost);
// Runs the open game dialog until a control ends it; stores that control's number in the word and
// returns 0.
uint32_t RunModalDialogLoop(uint32_t ret, FarPtr dialog, FarPtr result);
// The production dialog's window procedure while its loop runs (callee pops, class 7).
uint32_t ModalDialogSubclassProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);

// Fills the call-through slot of ModalDialogSubclassProc.
void cities_install_dialog_procs();
