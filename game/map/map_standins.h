// The three game windows' procedures into the call-through table, and the notes that tests keep of
// the map window's messages where a wrapper of its procedure counts them.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/vm_memory.h"

struct MapStandinNotes {
  std::vector<uint16_t> map_proc_messages;  // WdwMapProc's messages in order, where a wrapper notes them
  uint32_t map_proc_depth = 0;          // WdwMapProc calls under way, where a wrapper counts them
};
extern MapStandinNotes map_standin_notes;

// The three game windows' procedures into the call-through table's slots.
void map_install_window_procs();
