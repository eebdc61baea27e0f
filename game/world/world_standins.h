// STAND-IN(game): the world room's routines that the shell calls (segments 10E8 and 1148) and the
// save-file chooser of segment 1130 that the GR dialogs call, until their segments arrive.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): builds no colour table.
uint32_t InitGameColorTables(uint32_t ret);
// Empty in the game as well: it enters and leaves.
uint32_t DebugShutdownStub(uint32_t ret);
// STAND-IN(game): chooses nothing: 0 in AX, the reply record untouched.
uint32_t ChooseFileToSave(uint32_t ret, uint16_t owner, FarPtr reply, FarPtr title, FarPtr default_name);

// STAND-IN(game): LoadAdvisors (segment 10E8) until the new-game segment arrives: counts its calls
// and loads no portraits.
struct WorldStandinNotes {
  uint32_t advisor_loads = 0;
};
extern WorldStandinNotes world_standin_notes;
uint32_t LoadAdvisors(uint32_t ret);
