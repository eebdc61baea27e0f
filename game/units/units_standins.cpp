// STAND-IN(game): ProcessGameTurn, DrawStatusQorPanels, DrawUnitInfoPanel, FlushInputEvents and AppendGameYearText
// until the turn's segments arrive.
#include "game/units/units_standins.h"

#include "game/game_globals.h"
#include "game/shell/shell_dialogs.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

uint32_t ProcessGameTurn(uint32_t ret) {
  return fr_framed(VM_FN(ProcessGameTurn), ret,
                   [](uint16_t) { rt_call_caller_pops(PumpOneMessage, VM_FROM(ProcessGameTurn)); });
}

uint32_t DrawStatusQorPanels(uint32_t ret) {
  return fr_framed(VM_FN(DrawStatusQorPanels), ret, [](uint16_t) {});
}

uint32_t DrawUnitInfoPanel(uint32_t ret, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DrawUnitInfoPanel), ret, [](uint16_t) {});
}

uint32_t FlushInputEvents(uint32_t ret) {
  return fr_framed(VM_FN(FlushInputEvents), ret, [](uint16_t) {
    for (const GameGlobal* g : {&gg::g_mouseX, &gg::g_mouseY, &gg::g_mouseHwnd, &gg::g_mouseButtonDown,
                                &gg::g_rightButtonDown})
      gg_set_word(*g, 0);
    const FarPtr msg = gg_addr(gg::g_msg);
    while (PeekMessage(msg, 0, 0x100, 0x108, 1) != 0) {
    }
    while (PeekMessage(msg, 0, 0x200, 0x209, 1) != 0) {
    }
    gg_set_word(gg::g_keyQueueCount, 0);
  });
}

uint32_t AppendGameYearText(uint32_t ret) {
  return fr_framed(VM_FN(AppendGameYearText), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(AppendGameYearText);
    const auto year = static_cast<int16_t>(gg_read16(gg::g_gameYear));
    const FarPtr number = gg_addr(gg::g_numberTextBuffer);
    rt_call_caller_pops(rt16::itoa, from, static_cast<uint16_t>(year < 0 ? -year : year), number, uint16_t{10});
    rt_call_caller_pops(rt16::strcat, from, gg_addr(gg::g_messageText), number);
    rt_call_caller_pops(rt16::strcat, from, gg_addr(gg::g_messageText),
                        gg_addr(year < 0 ? gg::g_strYearEraNegative : gg::g_strYearEraPositive));
  });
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
