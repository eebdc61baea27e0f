// STAND-IN(game): ShutdownGame until the shell's shutdown sequence arrives; SetGameCursor and
// CenterWindowPortOnScreen until the set-up part of segment 1098 arrives.
#include "game/shell/shell_standins.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_startup.h"
#include "w16/w16_imports.h"

uint32_t ShutdownGame(uint32_t ret) {
  rt_call_caller_pops(rt16::exit, ret, gg_word(gg::g_msgWParam));
  return vm_regs.ax;
}

uint32_t SetGameCursor(uint32_t ret, uint16_t id) { return vm_regs.ax; }

uint32_t CenterWindowPortOnScreen(uint32_t ret, FarPtr port) {
  const auto window = static_cast<uint16_t>(vm_read16(port));
  const FarPtr r = vm_far_add(port, 10);
  GetWindowRect(GetDesktopWindow(), r);
  const auto desktop_width = static_cast<int16_t>(vm_read_word_at(r, 2) - vm_read_word_at(r, 0));
  const auto desktop_height = static_cast<int16_t>(vm_read_word_at(r, 3) - vm_read_word_at(r, 1));
  GetWindowRect(window, r);
  const auto width = static_cast<int16_t>(vm_read_word_at(r, 2) - vm_read_word_at(r, 0));
  const auto height = static_cast<int16_t>(vm_read_word_at(r, 3) - vm_read_word_at(r, 1));
  MoveWindow(window, static_cast<int16_t>((desktop_width - width) >> 1), static_cast<int16_t>((desktop_height - height) >> 1),
             width, height, 1);
  GetWindowRect(window, r);
  return vm_regs.ax;
}
