// Code segment 1008: the game's fonts, the display test and the preferences file. Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Sets g_is16ColorDisplay (a 4-bit display, or an 8-bit one that reports 16 colours) and
// g_noPaletteDevice (no RC_PALETTE in the raster caps).
uint32_t DetectDisplayCaps(uint32_t ret);
// Deletes every non-zero handle of g_qorFonts; the slots and the count keep their values.
uint32_t DeleteQorFonts(uint32_t ret);
// Reads the 26-byte record over g_preferences when its file opens (a shorter file changes only the
// bytes it has) and takes the game options from it.
uint32_t LoadPreferences(uint32_t ret);
// Writes the record with the three windows' rectangles and the game options, in the start-up folder
// when one was recorded; nothing when that folder cannot be entered or the file cannot be made.
// The three windows' data blocks must exist.
uint32_t SavePreferences(uint32_t ret);
// The font enumeration procedure: a raster face whose name begins with the game's prefix (case
// counts) gets a font at the next free slot of g_qorFonts while slots are left. Pops its 14
// argument bytes; answers 1.
uint32_t EnumFunc(uint32_t ret, FarPtr logfont, FarPtr textmetric, uint16_t font_type, uint32_t data);
// Fills g_qorFonts from the faces the system knows, in their order.
uint32_t CreateQorFonts(uint32_t ret);

// Fills the shell's slots of game/game_routines.h, through which the call-through table's rows reach
// EnumFunc and AboutMovieCallback.
void shell_install_callbacks();
