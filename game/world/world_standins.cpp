// STAND-IN(game): the new-game routines the intro calls and the click poll the small map needs
// (segments 1108 and 10E8), until their segments arrive.
#include "game/world/world_standins.h"

#include "game/game_globals.h"
#include "game/map/map_small_map.h"
#include "game/shell/shell_dialogs.h"
#include "game/units/units_unit_panel.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t CustomizeWorldDialog(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(CustomizeWorldDialog), ret, [](uint16_t) { return rt_set_ax(1); });
}

uint32_t BeginWorldCreation(uint32_t ret) { return fr_framed(VM_FN(BeginWorldCreation), ret, [](uint16_t) {}); }

// The least game the turn can play: the human alive with a settler still to place, in the year -4000.
uint32_t RunNewGameSetup(uint32_t ret) {
  return fr_framed(VM_FN(RunNewGameSetup), ret, [](uint16_t) {
    const uint16_t human = gg_word(gg::g_humanPlayer) & 7u;
    gg_set_word(gg::g_humanQorsMask, static_cast<uint16_t>(1u << human));
    gg_set_word(gg::g_aliveQorsMask, static_cast<uint16_t>(gg_word(gg::g_aliveQorsMask) | 1u << human));
    gg_write16(gg::g_qorSettlersCount, human, 1);
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(-4000));
  });
}

uint32_t PollMouseClick(uint32_t ret) {
  return fr_framed(VM_FN(PollMouseClick), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(PollMouseClick);
    // One message is taken first, as the real poll takes its next event: a menu command runs here.
    rt_call_caller_pops(GetNextEventShim, from, uint16_t{0}, uint16_t{0}, uint16_t{0});
    const FarPtr small_map = gg_addr(gg::g_worldMapWindowPort);
    const uint16_t window = gg_word(gg::g_mouseHwnd);
    const uint16_t button = gg_word(gg::g_mouseButtonDown) != 0 ? 1 : gg_word(gg::g_rightButtonDown) != 0 ? 2 : 0;
    gg_set_word(gg::g_mouseClickButton, 0);
    if (window != 0 && button != 0 && window == vm_read16(gg_addr(gg::g_mapWindowPort))) {
      gg_set_word(gg::g_mouseClickButton, button);
      gg_set_word(gg::g_clickX, gg_word(gg::g_mouseX));
      gg_set_word(gg::g_clickY, gg_word(gg::g_mouseY));
      for (const GameGlobal* g : {&gg::g_mouseHwnd, &gg::g_mouseAnyButtonDown, &gg::g_mouseButtonDown,
                                  &gg::g_rightButtonDown})
        gg_set_word(*g, 0);
      return;
    }
    if (window == 0 || window != vm_read16(small_map)) return;
    rt_call_caller_pops(CenterMapOnSmMapClick, from, small_map, gg_word(gg::g_mouseX), gg_word(gg::g_mouseY));
    rt_call_caller_pops(FlushInputEvents, from);
    for (const GameGlobal* g : {&gg::g_mouseX, &gg::g_mouseY, &gg::g_mouseHwnd, &gg::g_mouseAnyButtonDown})
      gg_set_word(*g, 0);
  });
}

WorldStandinNotes world_standin_notes;

uint32_t CheckQorvaniaDestroyed(uint32_t ret, uint16_t nation, uint16_t flag) {
  return fr_framed(VM_FN(CheckQorvaniaDestroyed), ret, [&](uint16_t) {
    world_standin_notes.destroyed_checks.push_back({static_cast<int16_t>(nation), static_cast<int16_t>(flag)});
  });
}
