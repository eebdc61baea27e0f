// STAND-IN(game): the Qorlexicon's page (segment 1020) that GiveAdvance opens for the human's new
// advance, until the Qorlexicon arrives: it notes the page and opens nothing; and its picture zoom
// (segment 1068), which the discovery screen also uses: it draws the tile once at its full size.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "machine/vm_memory.h"

struct ReportsLexiconStandinNotes {
  std::vector<std::pair<int16_t, int16_t>> pages;  // ShowQorlexiconEntry's entry and section, in order
  std::vector<int16_t> zoom_steps;                  // AnimateTileZoomInRect's step counts
};
extern ReportsLexiconStandinNotes reports_lexicon_standin_notes;

// STAND-IN(game): notes the entry and section; returns at once.
uint32_t ShowQorlexiconEntry(uint32_t ret, uint16_t entry, uint16_t section);
// STAND-IN(game): notes the step count, draws the tile into the GR port at the rectangle's corner
// at its own size (where the zoom ends), copies the rectangle to the window and returns 1.
uint32_t AnimateTileZoomInRect(uint32_t ret, uint16_t tile, FarPtr window_port, FarPtr gr_port, FarPtr rect,
                               uint16_t steps);
