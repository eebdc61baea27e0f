// STAND-IN(game): the new-game routines the intro calls (segments 1108 and 10E8), until their segments
// arrive.
#include "game/world/world_standins.h"

#include "game/game_globals.h"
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
