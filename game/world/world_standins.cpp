// STAND-IN(game): ChooseFileToSave until the saved games' segment arrives.
#include "game/world/world_standins.h"

#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t ChooseFileToSave(uint32_t ret, uint16_t owner, FarPtr reply, FarPtr title, FarPtr default_name) {
  return fr_framed(VM_FN(ChooseFileToSave), ret, [](uint16_t) { return rt_set_ax(0); });
}
