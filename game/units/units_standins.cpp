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

UnitsStandinNotes units_standin_notes;

uint32_t ProbePathCost(uint32_t ret, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t sea,
                       uint16_t limit) {
  return fr_framed(VM_FN(ProbePathCost), ret, [&](uint16_t) {
    const PathProbe probe{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                          static_cast<int16_t>(y2), static_cast<int16_t>(sea), static_cast<int16_t>(limit)};
    units_standin_notes.probes.push_back(probe);
    const int16_t cost = units_standin_notes.probe_path_cost ? units_standin_notes.probe_path_cost(probe) : -1;
    return rt_set_ax(static_cast<uint16_t>(cost));
  });
}
