// STAND-IN(game): the advice notes and the Qorlexicon that the reports' segments bring
// (ShowInstantAdvice, ShowQorlexiconEntry). Until then they note what was asked for and show
// nothing. Game-function convention (see game/map/map_screen_buffer.h); a far pointer is one
// 32-bit argument.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/vm_memory.h"

struct ReportsStandinNotes {
  std::vector<std::string> advice;  // the names of the advice asked for, in order
  std::vector<std::pair<int16_t, int16_t>> lexicon_pages;  // ShowQorlexiconEntry's entry and section
};
extern ReportsStandinNotes reports_standin_notes;

// STAND-IN(game): notes the advice's name; shows nothing.
uint32_t ShowInstantAdvice(uint32_t ret, FarPtr name);
// STAND-IN(game): the Qorlexicon (segment 1020): notes the page asked for; opens nothing.
uint32_t ShowQorlexiconEntry(uint32_t ret, uint16_t entry, uint16_t section);
