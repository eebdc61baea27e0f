// STAND-IN(game): the small map's drawing (DrawSmTiles, RedrawSmMapIfViewMoved), the menu command
// handler and the tool windows' procedures until their segments arrive; they keep a note of each
// call or answer by default.
#include "game/map/map_standins.h"

#include "game/map/map_window.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/shell/shell_hooks.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

MapStandinNotes map_standin_notes;

uint32_t DrawSmTiles(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(DrawSmTiles), ret, [&](uint16_t) { map_standin_notes.small_map_draws.push_back(port); });
}

uint32_t RedrawSmMapIfViewMoved(uint32_t ret) {
  return fr_framed(VM_FN(RedrawSmMapIfViewMoved), ret, [](uint16_t) { ++map_standin_notes.small_map_checks; });
}

namespace {

constexpr uint16_t kCommandEndGame = 114, kCommandQuit = 115;
constexpr uint16_t kQuitKey = 369;
constexpr uint16_t kWindowProcArgBytes = 10;

}  // namespace

uint32_t HandleMenuCommand(uint32_t ret, uint16_t id, uint32_t lparam) {
  MapStandinNotes& n = map_standin_notes;
  n.menu_commands.push_back(id);
  if (n.map_proc_depth != 0) ++n.commands_in_map_proc;
  if (id != kCommandEndGame && id != kCommandQuit) return rt_set_ax(0);
  gg_set_word(gg::g_quitRequested, id == kCommandEndGame ? 2 : 1);
  rt_call_caller_pops(EnqueueKey, ret, kQuitKey);
  return rt_set_ax(1);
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
