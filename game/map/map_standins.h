// STAND-IN(game): the small map's drawing (segment 1210), the menu command handler (1048) and the
// tool windows' procedures, until their segments arrive. They note their calls, so the routines
// that use them can be followed, and draw or show nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/vm_memory.h"

struct MapStandinNotes {
  std::vector<uint16_t> menu_commands;  // HandleMenuCommand's command ids in order
  std::vector<uint16_t> map_proc_messages;  // WdwMapProc's messages in order, where a wrapper notes them
  uint32_t map_proc_depth = 0;          // WdwMapProc calls under way, where a wrapper counts them
  uint32_t commands_in_map_proc = 0;    // HandleMenuCommand calls made while one was under way
  std::vector<FarPtr> small_map_draws;  // DrawSmTiles' ports in order
  uint32_t small_map_checks = 0;        // RedrawSmMapIfViewMoved calls
};
extern MapStandinNotes map_standin_notes;

// STAND-IN(game): the small map's picture is not drawn; the port is noted.
uint32_t DrawSmTiles(uint32_t ret, FarPtr port);
// STAND-IN(game): the small map is never redrawn; the call is counted.
uint32_t RedrawSmMapIfViewMoved(uint32_t ret);

// STAND-IN(game): notes the command; 114 and 115 set g_quitRequested to 2 and 1, queue key 369 and
// answer 1, without asking; any other command answers 0.
uint32_t HandleMenuCommand(uint32_t ret, uint16_t id, uint32_t lparam);
// STAND-IN(game): the small map's and the status window's procedures (callee pop): DefWindowProc.
uint32_t WdwSmMapProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t WdwStatusProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// The three game windows' procedures into the call-through table's slots.
void map_install_window_procs();

