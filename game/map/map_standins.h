// STAND-IN(game): the menu command handler (1048), until its segment arrives. It notes its calls,
// so the routines that use it can be followed.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/vm_memory.h"

struct MapStandinNotes {
  std::vector<uint16_t> menu_commands;  // HandleMenuCommand's command ids in order
  std::vector<uint16_t> map_proc_messages;  // WdwMapProc's messages in order, where a wrapper notes them
  uint32_t map_proc_depth = 0;          // WdwMapProc calls under way, where a wrapper counts them
  uint32_t commands_in_map_proc = 0;    // HandleMenuCommand calls made while one was under way
};
extern MapStandinNotes map_standin_notes;

// STAND-IN(game): notes the command; 114 and 115 set g_quitRequested to 2 and 1, queue key 369 and
// answer 1, without asking; any other command answers 0.
uint32_t HandleMenuCommand(uint32_t ret, uint16_t id, uint32_t lparam);
// The three game windows' procedures into the call-through table's slots.
void map_install_window_procs();

