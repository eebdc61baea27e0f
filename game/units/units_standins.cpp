// STAND-IN(game): MoveQorUnits, ProbePathCost, HasAdjacentIrrigationWater and ConfirmBreakPeaceTreaty
// until their segments arrive.
#include "game/units/units_standins.h"

#include <string>

#include "game/game_globals.h"
#include "game/shell/shell_dialogs.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

UnitsStandinNotes units_standin_notes;

void note_turn_call(const char* name, std::initializer_list<int16_t> args) {
  std::string call = name;
  for (const int16_t a : args) call += " " + std::to_string(a);
  units_standin_notes.turn_calls.push_back(call);
}

uint32_t MoveQorUnits(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(MoveQorUnits), ret, [&](uint16_t) {
    note_turn_call("MoveQorUnits", {static_cast<int16_t>(nation)});
    if (units_standin_notes.on_move) units_standin_notes.on_move(static_cast<int16_t>(nation));
    // The human's units wait for the player, as the real loop does, so the turns do not race by.
    if (units_standin_notes.wait_for_input && nation == gg_word(gg::g_humanPlayer))
      while (PeekMessage(gg_addr(gg::g_msg), 0, 0, 0, 0) == 0) {
      }
    rt_call_caller_pops(PumpOneMessage, VM_FROM(MoveQorUnits));
    return rt_set_ax(static_cast<uint16_t>(units_standin_notes.move_result));
  });
}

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

uint32_t HasAdjacentIrrigationWater(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(HasAdjacentIrrigationWater), ret, [&](uint16_t) {
    const auto answer = units_standin_notes.irrigation_water
                            ? units_standin_notes.irrigation_water(static_cast<int16_t>(x), static_cast<int16_t>(y))
                            : int16_t{0};
    return rt_set_ax(static_cast<uint16_t>(answer));
  });
}

uint32_t ConfirmBreakPeaceTreaty(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ConfirmBreakPeaceTreaty), ret, [&](uint16_t) {
    constexpr uint16_t kPeace = 2;
    units_standin_notes.treaty_questions.push_back(static_cast<int16_t>(nation));
    const uint16_t human = gg_word(gg::g_humanPlayer);
    if (nation >= kGgNations || human >= kGgNations ||
        (gg_read16(gg::g_diplomacyStatus, human * kGgNations + nation) & kPeace) == 0)
      return rt_set_ax(0);
    return rt_set_ax(static_cast<uint16_t>(units_standin_notes.break_treaty_answer));
  });
}
