// STAND-IN(game): the Qorlexicon's page (segment 1020) that GiveAdvance opens for the human's new
// advance, until the Qorlexicon arrives: it notes the page and opens nothing. Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

struct ReportsLexiconStandinNotes {
  std::vector<std::pair<int16_t, int16_t>> pages;  // ShowQorlexiconEntry's entry and section, in order
};
extern ReportsLexiconStandinNotes reports_lexicon_standin_notes;

// STAND-IN(game): notes the entry and section; returns at once.
uint32_t ShowQorlexiconEntry(uint32_t ret, uint16_t entry, uint16_t section);
