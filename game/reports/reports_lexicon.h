// Code segment 1068: the Qorlexicon's browser (the section lists, the list callback that opens an
// entry, the modal loop and window procedure of an entry page) and the find-city dialog.
// Game-function convention (see game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// A section list's limits: the pointer tables' entries and the names block's bytes.
inline constexpr uint16_t kLexoMaxEntries = 250;
inline constexpr uint32_t kLexoNamesBytes = 32767;

// The list of section 1 to 5, or of all five for 0 (any other: an empty list), opening the chosen
// entries until the player closes it.
uint32_t ShowQorlexiconSection(uint32_t ret, uint16_t section);
// The list's callback (class 6): opens the entry of the chosen text in the list's window.
uint32_t OnQorlexiconListSelect(uint32_t ret, FarPtr port, uint16_t position, FarPtr text);
// Runs the page window until command 101 (stored as 101) or 102 (stored as 102); AX 1.
uint32_t RunLexoModalLoop(uint32_t ret, FarPtr window_port, FarPtr result);
// The page window's procedure while the loop runs (class 5, callee pops).
uint32_t LexoDialogSubclassProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// The cities on squares the human has seen, by name; the chosen one centres the map.
uint32_t ShowFindCityDialog(uint32_t ret);

// Fills the call-through slots of the list callback and the page procedure.
void reports_install_callbacks();
