// Code segment 1180: the replay of a finished game (its menu, window, player and line strip), the
// replay's own city table and territory map, the replay text file and the conqueror's ending.
// Game-function convention (see game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Until the player leaves; the window is closed after every pass.
uint32_t RunReplayMenu(uint32_t ret);
// Sets g_replayMode and, unless it is 0, opens the window and g_replayPort. The mode is 0 again when
// the window cannot be opened, so that the menu ends rather than play into no window.
uint32_t ChooseReplayModeAndOpenWindow(uint32_t ret);
uint32_t CloseReplayWindow(uint32_t ret);
// The whole log in the current mode, or until a click or key (never in mode 4). Only records that lie
// wholly inside the log's first min(g_replayLogLength, 4,096) bytes are decoded; one that names a slot
// above 7 is passed over. The slot nations and names are as before on return.
uint32_t PlayReplay(uint32_t ret);
// g_messageText in the line strip; in mode 3 also a line of the text file; nothing in mode 4.
uint32_t ShowReplayLine(uint32_t ret);
// The year (signed, AX) of a game turn.
uint32_t TurnToYear(uint32_t ret, uint16_t turn);
// The first free slot of the table takes the city; a full table keeps none.
uint32_t AddReplayCity(uint32_t ret, uint16_t owner, uint16_t x, uint16_t y);
// The first slot on the square, free or not, gets the owner (-1 frees it, its square kept).
uint32_t SetReplayCityOwnerAt(uint32_t ret, uint16_t owner, uint16_t x, uint16_t y);
// The live slot nearest to the square (lowest on a tie), its distance in g_replayNearestCityDist
// (999 and a meaningless slot when none lives).
uint32_t FindNearestReplayCity(uint32_t ret, uint16_t x, uint16_t y);
// The land of columns x - 5 .. x + 4 and rows y - 5 .. y + 4, cut to the map's columns and rows 2 to
// 48, in its nearest city's colours, and copied to the window; nothing in mode 4.
uint32_t RedrawReplayTerritory(uint32_t ret, uint16_t x, uint16_t y);
// The 50 map rows of the replay text file.
uint32_t WriteReplayMapText(uint32_t ret);
// The slot's adjective and plural name from string lists 148 and 149 for its nation.
uint32_t ReloadQorNamesForSlot(uint32_t ret, uint16_t slot);
uint32_t ShowConquerorEnding(uint32_t ret);
uint32_t ShowConqueredQorLeader(uint32_t ret, uint16_t slot, uint16_t year);
