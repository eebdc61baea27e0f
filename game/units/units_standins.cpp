// STAND-IN(game): ProcessGameTurn and DrawUnitInfoPanel until the turn's segments arrive.
#include "game/units/units_standins.h"

#include "game/shell/shell_dialogs.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t ProcessGameTurn(uint32_t ret) {
  return fr_framed(VM_FN(ProcessGameTurn), ret,
                   [](uint16_t) { rt_call_caller_pops(PumpOneMessage, VM_FROM(ProcessGameTurn)); });
}

uint32_t DrawUnitInfoPanel(uint32_t ret, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DrawUnitInfoPanel), ret, [](uint16_t) {});
}
