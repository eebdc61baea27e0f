// STAND-IN(game): ShutdownGame until the shell's shutdown sequence arrives.
#include "game/shell/shell_standins.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_startup.h"

uint32_t ShutdownGame(uint32_t ret) {
  rt_call_caller_pops(rt16::exit, ret, gg_word(gg::g_msgWParam));
  return vm_regs.ax;
}
