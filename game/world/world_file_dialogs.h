// Code segments 1130 and 1198: the game's file dialogs for saved games over the common dialogs,
// and the proposed name of a save. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// 0 with the chosen path and its length in the FileSpec, 1 when cancelled or failed.
uint32_t ChooseFileToOpen(uint32_t ret, uint16_t owner, FarPtr spec);
// 1 with the chosen path in the FileSpec (its folder kept for the next save), 0 when cancelled.
uint32_t ChooseFileToSave(uint32_t ret, uint16_t owner, FarPtr spec, FarPtr title, FarPtr proposed_name);
// -1 when cancelled, else QorLoadGame's result.
uint32_t LoadGameFromFileDialog(uint32_t ret, uint16_t owner);
// Proposes a name from the human leader and the year, asks for the file and saves the game.
uint32_t SaveGameAsDialog(uint32_t ret);
// Keeps the digits and ASCII letters of the text, in order, at most 19 of them.
uint32_t StripNonAlphanumeric(uint32_t ret, FarPtr text);
