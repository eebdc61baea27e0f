// DebugShutdownStub, which the game keeps empty; STAND-IN(game): ChooseFileToSave until the saved games' segment arrives.
#include "game/world/world_standins.h"

#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t DebugShutdownStub(uint32_t ret) {
  return fr_framed(VM_FN(DebugShutdownStub), ret, [](uint16_t) {});
}

WorldStandinNotes world_standin_notes;

uint32_t ChooseFileToSave(uint32_t ret, uint16_t owner, FarPtr, FarPtr, FarPtr) {
  return fr_framed(VM_FN(ChooseFileToSave), ret, [&](uint16_t) {
    world_standin_notes.save_owners.push_back(owner);
    return rt_set_ax(world_standin_notes.save_answer);
  });
}
uint32_t LoadGameFromFileDialog(uint32_t ret, uint16_t) {
  return fr_framed(VM_FN(LoadGameFromFileDialog), ret, [](uint16_t) { return rt_set_ax(0xFFFFu); });
}
