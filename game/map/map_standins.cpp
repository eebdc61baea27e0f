// STAND-IN(game): RestoreMapAfterDialog, DrawCityLabels and IsRectOnMapScreen until the map window's
// segment arrives; they keep a note of each call or draw nothing. The map windows' procedures
// likewise, with their least working bodies.
#include "game/map/map_standins.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/shell/shell_hooks.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

MapStandinNotes map_standin_notes;

uint32_t RestoreMapAfterDialog(uint32_t ret, FarPtr window_port) {
  return fr_framed(VM_FN(RestoreMapAfterDialog), ret,
                   [&](uint16_t) { map_standin_notes.map_restores.push_back(window_port); });
}

uint32_t DrawCityLabels(uint32_t ret, FarPtr clip) { return fr_framed(VM_FN(DrawCityLabels), ret, [](uint16_t) {}); }

uint32_t IsRectOnMapScreen(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  return fr_framed(VM_FN(IsRectOnMapScreen), ret, [](uint16_t) {
    vm_set_al(1);
    return uint32_t{vm_regs.ax};
  });
}

namespace {

constexpr uint16_t kCommandEndGame = 114, kCommandQuit = 115;
constexpr uint16_t kQuitKey = 369;
constexpr uint16_t kWindowProcArgBytes = 10;

}  // namespace

uint32_t TranslateNavKeyToDigit(uint32_t ret, uint16_t key) {
  struct Nav {
    uint16_t key;
    char digit;
  };
  static constexpr Nav kNav[] = {{kVkPrior, '9'}, {kVkNext, '3'}, {kVkEnd, '1'},   {kVkHome, '7'},
                                 {kVkLeft, '4'},  {kVkUp, '8'},   {kVkRight, '6'}, {kVkDown, '2'}};
  for (const Nav& n : kNav)
    if (n.key == key) {
      vm_set_al(static_cast<uint8_t>(n.digit));
      return vm_regs.ax;
    }
  vm_set_al(0);
  return vm_regs.ax;
}

uint32_t HandleMenuCommand(uint32_t ret, uint16_t id, uint32_t lparam) {
  MapStandinNotes& n = map_standin_notes;
  n.menu_commands.push_back(id);
  if (n.map_proc_depth != 0) ++n.commands_in_map_proc;
  if (id != kCommandEndGame && id != kCommandQuit) return rt_set_ax(0);
  gg_set_word(gg::g_quitRequested, id == kCommandEndGame ? 2 : 1);
  rt_call_caller_pops(EnqueueKey, ret, kQuitKey);
  return rt_set_ax(1);
}

uint32_t WdwMapProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  map_standin_notes.map_proc_messages.push_back(msg);
  ++map_standin_notes.map_proc_depth;
  uint32_t result = 0;
  if (msg == kW16WmCommand) {
    gg_set_word(gg::g_pendingCommand, 1);
    gg_set_word(gg::g_pendingCommandId, wparam);
    gg_write32(gg::g_pendingCommandLParam, 0, lparam);
    gg_set_word(gg::g_pendingCommandHwnd, window);
  } else if (msg == kWmClose) {
    result = SendMessage(window, kW16WmCommand, kCommandQuit, 0);
  } else if (msg == kWmDestroy) {
    PostQuitMessage(0);
  } else {
    result = DefWindowProc(window, msg, wparam, lparam);
  }
  --map_standin_notes.map_proc_depth;
  vm_sp_add(kWindowProcArgBytes);
  return rt_set_dx_ax(result);
}

namespace {

uint32_t answer_by_default(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const uint32_t result = DefWindowProc(window, msg, wparam, lparam);
  vm_sp_add(kWindowProcArgBytes);
  return rt_set_dx_ax(result);
}

}  // namespace

uint32_t WdwSmMapProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return answer_by_default(window, msg, wparam, lparam);
}

uint32_t WdwStatusProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return answer_by_default(window, msg, wparam, lparam);
}

void map_install_window_procs() {
  game_routines.window_procs[kGameWdwMapProc] = WdwMapProc;
  game_routines.window_procs[kGameWdwSmMapProc] = WdwSmMapProc;
  game_routines.window_procs[kGameWdwStatusProc] = WdwStatusProc;
}

uint32_t CenterMapOnSmMapClick(uint32_t ret, FarPtr, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(CenterMapOnSmMapClick), ret, [&](uint16_t) {
    map_standin_notes.small_map_clicks.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y));
  });
}
