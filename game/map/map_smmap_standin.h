// STAND-IN(game): the small map's centring on a click, until the small map's segment arrives.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "machine/vm_memory.h"

struct SmMapStandinNotes {
  std::vector<std::pair<int16_t, int16_t>> clicks;  // CenterMapOnSmMapClick's points in order
};
extern SmMapStandinNotes smmap_standin_notes;

// STAND-IN(game): CenterMapOnSmMapClick (segment 1210) notes the point; the map is not moved yet.
uint32_t CenterMapOnSmMapClick(uint32_t ret, FarPtr small_map_port, uint16_t x, uint16_t y);
