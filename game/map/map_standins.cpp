// STAND-IN(game): ShowTextDialog, RestoreMapAfterDialog, DrawCityLabels and IsRectOnMapScreen until the map's
// dialog and window segments arrive; they keep a note of each call instead of showing or drawing. The map windows'
// procedures, the control classes and CenterRectInRect likewise, with their least working bodies.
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

uint32_t ShowTextDialog(uint32_t ret, FarPtr text, uint16_t x, uint16_t y) {
  MapStandinNotes& n = map_standin_notes;
  ++n.text_dialogs;
  n.text = text;
  char copy[1024];
  vm_read_string(text, copy, sizeof copy);
  n.text_copy = copy;
  n.text_x = static_cast<int16_t>(x);
  n.text_y = static_cast<int16_t>(y);
  return rt_set_ax(0);
}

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

uint32_t RegisterRandomControlClasses(uint32_t ret, uint16_t instance) { return vm_regs.ax; }

uint32_t CenterRectInRect(uint32_t ret, FarPtr outer, FarPtr inner) {
  auto word = [](FarPtr rect, uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far_add(rect, 2 * i))); };
  const int16_t width = static_cast<int16_t>(word(inner, 2) - word(inner, 0));
  const int16_t height = static_cast<int16_t>(word(inner, 3) - word(inner, 1));
  const auto left = static_cast<int16_t>(static_cast<int16_t>(word(outer, 0) + word(outer, 2) - width) >> 1);
  const auto top = static_cast<int16_t>(static_cast<int16_t>(word(outer, 1) + word(outer, 3) - height) >> 1);
  const int16_t out[4] = {left, top, static_cast<int16_t>(left + width), static_cast<int16_t>(top + height)};
  for (uint32_t i = 0; i < 4; ++i) vm_write16(vm_far_add(inner, 2 * i), static_cast<uint16_t>(out[i]));
  return vm_regs.ax;
}
