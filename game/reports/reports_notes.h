// Code segment 10E0: the help, advice and error notes (dialog template 135 sized to its text), the
// settler advice and the key-word fix-up of a note's text. Game-function convention (see
// game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The named text (prefix and name) under the title in the font, size and colours given; returns
// when the player presses OK or Enter. Nothing is shown, and g_messageText keeps its text, when the
// dialog cannot be opened.
uint32_t ShowTextNoteDialog(uint32_t ret, FarPtr prefix, FarPtr name, FarPtr title, uint16_t font, uint16_t size,
                            uint16_t background, uint16_t title_colour, uint16_t text_colour);
uint32_t ShowHelpNote(uint32_t ret, FarPtr name);
// Only while the instant-advice option is on and the year is before the era change.
uint32_t ShowInstantAdvice(uint32_t ret, FarPtr name);
// Only when the nation moving is the human player.
uint32_t ShowErrorNote(uint32_t ret, FarPtr name);
// Advice to build a city, mine, irrigate or build a road, for a settler of the nation.
uint32_t GiveSettlerAdvice(uint32_t ret, uint16_t nation, uint16_t unit);
// Each whole key word in g_messageText that the scan meets becomes the PC key word.
uint32_t ReplaceCommandWithControl(uint32_t ret);
