// The three game windows' procedures go into the call-through table from here.
#include "game/map/map_standins.h"

#include "game/map/map_small_map.h"
#include "game/map/map_status_window.h"
#include "game/map/map_window.h"

#include "game/game_routines.h"

MapStandinNotes map_standin_notes;

void map_install_window_procs() {
  game_routines.window_procs[kGameWdwMapProc] = WdwMapProc;
  game_routines.window_procs[kGameWdwSmMapProc] = WdwSmMapProc;
  game_routines.window_procs[kGameWdwStatusProc] = WdwStatusProc;
}
