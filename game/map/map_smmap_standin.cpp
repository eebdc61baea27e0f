// STAND-IN(game): the small map's centring on a click; it keeps a note of each point.
#include "game/map/map_smmap_standin.h"

#include "machine/vm_frame.h"

SmMapStandinNotes smmap_standin_notes;

uint32_t CenterMapOnSmMapClick(uint32_t ret, FarPtr, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(CenterMapOnSmMapClick), ret, [&](uint16_t) {
    smmap_standin_notes.clicks.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y));
  });
}
