// STAND-IN(game): the menu command handler until its segment arrives; it keeps a note of each call.
// The three game windows' procedures go into the call-through table from here.
#include "game/map/map_standins.h"

#include "game/map/map_small_map.h"
#include "game/map/map_status_window.h"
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

namespace {

constexpr uint16_t kCommandEndGame = 114, kCommandQuit = 115;
constexpr uint16_t kQuitKey = 369;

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

void map_install_window_procs() {
  game_routines.window_procs[kGameWdwMapProc] = WdwMapProc;
  game_routines.window_procs[kGameWdwSmMapProc] = WdwSmMapProc;
  game_routines.window_procs[kGameWdwStatusProc] = WdwStatusProc;
}
