// STAND-IN(game): the menu bar's UpdateGameMenus until segment 1048 arrives.
#include "game/map/map_shell_standins.h"

#include "game/game_globals.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

uint32_t UpdateGameMenus(uint32_t ret) {
  return fr_framed(VM_FN(UpdateGameMenus), ret, [](uint16_t) {
    const auto window = static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
    if (window != 0) DrawMenuBar(window);
  });
}
