// Code segment 1020: the Qorlexicon entry that other screens open directly, in a dialog of its own,
// and the terrain picture slots. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The entry kinds of ShowQorlexiconEntry.
inline constexpr uint16_t kLexiconAdvance = 0, kLexiconImprovement = 1, kLexiconUnit = 2, kLexiconTerrain = 3,
                          kLexiconConcept = 4;

// One entry of a kind (0 advance, 1 improvement or wonder by its number, 2 unit type, 3 terrain
// type, 4 concept) in the 512 x 320 dialog 130; nothing when the dialog cannot be opened.
uint32_t ShowQorlexiconEntry(uint32_t ret, uint16_t entry, uint16_t kind);
// AX the first of the 12 picture slots that shows the terrain type, or -1.
uint32_t GetLexoTerrainPictureSlot(uint32_t ret, uint16_t terrain);
