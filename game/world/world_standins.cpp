// STAND-IN(game): the new-game routines the intro calls (segments 1108 and 10E8), until their segments
// arrive.
#include "game/world/world_standins.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

uint32_t CustomizeWorldDialog(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(CustomizeWorldDialog), ret, [](uint16_t) { return rt_set_ax(1); });
}

uint32_t BeginWorldCreation(uint32_t ret) { return fr_framed(VM_FN(BeginWorldCreation), ret, [](uint16_t) {}); }

uint32_t RunNewGameSetup(uint32_t ret) { return fr_framed(VM_FN(RunNewGameSetup), ret, [](uint16_t) {}); }

// STAND-IN(game): the replay's stop test asks for a click; one waiting mouse button-down message
// (left, right or middle) counts, and is taken.
uint32_t PollMouseClick(uint32_t ret) {
  return fr_framed(VM_FN(PollMouseClick), ret, [](uint16_t) {
    constexpr uint16_t kButtonDownFirst = 0x0201, kButtonDownLast = 0x0209, kRemove = 1;
    const bool clicked = PeekMessage(gg_addr(gg::g_msg), 0, kButtonDownFirst, kButtonDownLast, kRemove) != 0;
    gg_set_word(gg::g_mouseClickButton, clicked ? 1 : 0);
  });
}
