// STAND-IN(game): the world room's routine that the shell calls (segment 1148), the save-file
// chooser of segment 1130 that the GR dialogs call, and the loading routine of segment 1130 that
// the intro calls, until their segments arrive.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <vector>

#include "machine/vm_memory.h"

// Empty in the game as well: it enters and leaves.
uint32_t DebugShutdownStub(uint32_t ret);
// What the save-file chooser was asked and what it answers: every owner window in order, and its
// answer, 0 (nothing chosen) unless a test sets another.
struct WorldStandinNotes {
  std::vector<uint16_t> save_owners;
  uint16_t save_answer = 0;
};
extern WorldStandinNotes world_standin_notes;
// STAND-IN(game): notes the owner and answers world_standin_notes.save_answer (0: nothing chosen),
// the reply record untouched.
uint32_t ChooseFileToSave(uint32_t ret, uint16_t owner, FarPtr reply, FarPtr title, FarPtr default_name);
// STAND-IN(game): loads nothing: -1 in AX, as for a cancelled dialog.
uint32_t LoadGameFromFileDialog(uint32_t ret, uint16_t owner);
