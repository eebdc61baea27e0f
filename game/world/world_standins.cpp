// STAND-IN(game): InitGameColorTables until the new-game segment arrives; DebugShutdownStub, which
// the game keeps empty.
#include "game/world/world_standins.h"

#include "machine/vm_frame.h"

uint32_t InitGameColorTables(uint32_t ret) {
  return fr_framed(VM_FN(InitGameColorTables), ret, [](uint16_t) {});
}

uint32_t DebugShutdownStub(uint32_t ret) {
  return fr_framed(VM_FN(DebugShutdownStub), ret, [](uint16_t) {});
}
