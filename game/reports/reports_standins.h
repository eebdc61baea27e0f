// STAND-IN(game): the advisor portraits that the reports' segment 1018 brings (DrawAdvisorPortrait).
// Until then it notes what it was asked and draws nothing. Game-function convention (see
// game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "machine/vm_memory.h"

struct ReportsStandinNotes {
  std::vector<std::array<int16_t, 3>> portraits;  // DrawAdvisorPortrait's advisor, x and y
  std::vector<int16_t> dossiers;                  // ShowQorDossier's nations
};
extern ReportsStandinNotes reports_standin_notes;

// STAND-IN(game): notes the advisor and the place; draws nothing.
uint32_t DrawAdvisorPortrait(uint32_t ret, FarPtr port, uint16_t advisor, uint16_t x, uint16_t y);
// STAND-IN(game): the Hall of Fame (segment 1080) that the title menu shows: reads and shows nothing.
uint32_t LoadHallOfFame(uint32_t ret);
uint32_t ShowHallOfFame(uint32_t ret, uint16_t highlight);
// STAND-IN(game): a nation's dossier (segment 1018), for the diplomat's embassy: notes the nation in
// reports_standin_notes.dossiers, shows nothing.
uint32_t ShowQorDossier(uint32_t ret, uint16_t nation);
