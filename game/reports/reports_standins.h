// STAND-IN(game): the advice notes that the reports' segments bring (ShowInstantAdvice). Until
// then it notes the advice's name and shows nothing. Game-function convention (see
// game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/vm_memory.h"

struct ReportsStandinNotes {
  std::vector<std::string> advice;  // the names of the advice asked for, in order
};
extern ReportsStandinNotes reports_standin_notes;

// STAND-IN(game): notes the advice's name; shows nothing.
uint32_t ShowInstantAdvice(uint32_t ret, FarPtr name);
// STAND-IN(game): the Hall of Fame (segment 1080) that the title menu shows: reads and shows nothing.
uint32_t LoadHallOfFame(uint32_t ret);
uint32_t ShowHallOfFame(uint32_t ret, uint16_t highlight);
