// STAND-IN(game): the new-game routines the intro calls (segments 1108 and 10E8), until their segments
// arrive.
#include "game/world/world_standins.h"

#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t CustomizeWorldDialog(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(CustomizeWorldDialog), ret, [](uint16_t) { return rt_set_ax(1); });
}

uint32_t BeginWorldCreation(uint32_t ret) { return fr_framed(VM_FN(BeginWorldCreation), ret, [](uint16_t) {}); }

uint32_t RunNewGameSetup(uint32_t ret) { return fr_framed(VM_FN(RunNewGameSetup), ret, [](uint16_t) {}); }

WorldStandinNotes world_standin_notes;

uint32_t CheckQorvaniaDestroyed(uint32_t ret, uint16_t nation, uint16_t flag) {
  return fr_framed(VM_FN(CheckQorvaniaDestroyed), ret, [&](uint16_t) {
    world_standin_notes.destroyed_checks.push_back({static_cast<int16_t>(nation), static_cast<int16_t>(flag)});
  });
}
