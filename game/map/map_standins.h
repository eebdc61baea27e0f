// STAND-IN(game): the map window's routines that the map's own later segments bring (segment 1208's
// RestoreMapAfterDialog, DrawCityLabels and IsRectOnMapScreen).
// Until then they note their calls, so the routines that use them can be followed, and draw or show
// nothing.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/vm_memory.h"

struct MapStandinNotes {
  std::vector<uint16_t> menu_commands;  // HandleMenuCommand's command ids in order
  std::vector<uint16_t> map_proc_messages;  // WdwMapProc's messages in order
  uint32_t map_proc_depth = 0;          // WdwMapProc calls under way
  uint32_t commands_in_map_proc = 0;    // HandleMenuCommand calls made while one was under way
  std::vector<FarPtr> map_restores;     // RestoreMapAfterDialog's window ports in order
  std::vector<std::pair<int16_t, int16_t>> small_map_clicks;  // CenterMapOnSmMapClick's points
};
extern MapStandinNotes map_standin_notes;

// STAND-IN(game): notes the window port; redraws nothing.
uint32_t RestoreMapAfterDialog(uint32_t ret, FarPtr window_port);
// STAND-IN(game): the city labels are not collected yet; nothing is drawn.
uint32_t DrawCityLabels(uint32_t ret, FarPtr clip);
// STAND-IN(game): CenterMapOnSmMapClick (segment 1210) notes the point; the map is not moved yet.
uint32_t CenterMapOnSmMapClick(uint32_t ret, FarPtr small_map_port, uint16_t x, uint16_t y);
// STAND-IN(game): the whole map window's client area is taken as on the screen: AL 1 for any
// rectangle.
uint32_t IsRectOnMapScreen(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height);

// STAND-IN(game): the digit of the eight directions' navigation keys (Page Up '9', Page Down '3', End
// '1', Home '7', Left '4', Up '8', Right '6', Down '2'), 0 for any other key, in AL.
uint32_t TranslateNavKeyToDigit(uint32_t ret, uint16_t key);
// STAND-IN(game): notes the command; 114 and 115 set g_quitRequested to 2 and 1, queue key 369 and
// answer 1, without asking; any other command answers 0.
uint32_t HandleMenuCommand(uint32_t ret, uint16_t id, uint32_t lparam);
// STAND-IN(game): the map window's procedure (callee pops): WM_COMMAND is left pending for the pump
// that retrieved it, WM_CLOSE sends command 115, WM_DESTROY posts the quit, anything else goes to
// DefWindowProc.
uint32_t WdwMapProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);

// STAND-IN(game): the small map's and the status window's procedures (callee pop): DefWindowProc.
uint32_t WdwSmMapProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t WdwStatusProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// The three game windows' procedures into the call-through table's slots.
void map_install_window_procs();

