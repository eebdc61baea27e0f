// STAND-IN(game): the text dialog, the sprite drawing, the square and unit drawing and the game
// fonts that the map's own later segments bring (segment 1220's ShowTextDialog, segment 11E8's
// DrawShapeAndFlush, segment 1110's RedrawMapSquare and DrawUnit, SetQorFont and DrawTileOpaque,
// segment 11A8's DrawTile, segment 1208's RestoreMapAfterDialog) and the logical screen's point
// mapping and line (segment 1220's MapLogicalPointToPort, segment 11E8's DrawAxisAlignedLine). Until
// then the others note their calls, so the routines that use them can be followed, and draw or show
// nothing; the point mapping and the line work as the map's will.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/vm_memory.h"

struct MapStandinNotes {
  uint32_t text_dialogs = 0;    // ShowTextDialog calls
  FarPtr text = 0;              // the last dialog's text pointer
  std::string text_copy;        // and its characters when it was shown
  int16_t text_x = 0, text_y = 0;
  uint32_t shapes = 0;          // DrawShapeAndFlush calls
  FarPtr shape_port = 0;
  int16_t shape_x = 0, shape_y = 0;
  uint16_t shape = 0;
  std::vector<std::pair<int16_t, int16_t>> redrawn;       // RedrawMapSquare's squares in order
  std::vector<std::pair<uint16_t, uint16_t>> drawn_units;  // DrawUnit's nation and unit in order
  uint32_t opaque_tiles = 0;    // DrawTileOpaque calls
  FarPtr opaque_port = 0;
  int16_t opaque_x = 0, opaque_y = 0;  // the last call's position
  uint16_t opaque_shape = 0;
  std::vector<uint16_t> menu_commands;  // HandleMenuCommand's command ids in order
  std::vector<uint16_t> map_proc_messages;  // WdwMapProc's messages in order
  uint32_t map_proc_depth = 0;          // WdwMapProc calls under way
  uint32_t commands_in_map_proc = 0;    // HandleMenuCommand calls made while one was under way
  struct Tile {
    uint16_t shape;
    FarPtr port;
    int16_t x, y;
    uint16_t transparent;
    bool operator==(const Tile&) const = default;
  };
  std::vector<Tile> tiles;              // DrawTile's calls in order
  std::vector<FarPtr> map_restores;     // RestoreMapAfterDialog's window ports in order
};
extern MapStandinNotes map_standin_notes;

// STAND-IN(game): notes the text and its position and answers 0, the first choice.
uint32_t ShowTextDialog(uint32_t ret, FarPtr text, uint16_t x, uint16_t y);
// STAND-IN(game): notes the port, position and sprite handle; draws nothing.
uint32_t DrawShapeAndFlush(uint32_t ret, FarPtr port, uint16_t x, uint16_t y, uint16_t shape);
// STAND-IN(game): notes the square; draws nothing.
uint32_t RedrawMapSquare(uint32_t ret, uint16_t x, uint16_t y);
// STAND-IN(game): notes the nation and unit and answers 1, drawn.
uint32_t DrawUnit(uint32_t ret, uint16_t nation, uint16_t unit);
// STAND-IN(game): makes the font number current in g_currentFontIndex; nothing else.
uint32_t SetQorFont(uint32_t ret, uint16_t font);
// STAND-IN(game): notes the shape, port and position; draws nothing.
uint32_t DrawTileOpaque(uint32_t ret, uint16_t shape, FarPtr port, uint16_t x, uint16_t y);

// STAND-IN(game): notes the call; draws nothing.
uint32_t DrawTile(uint32_t ret, uint16_t shape, FarPtr port, uint16_t x, uint16_t y, uint16_t transparent);
// STAND-IN(game): notes the window port; redraws nothing.
uint32_t RestoreMapAfterDialog(uint32_t ret, FarPtr window_port);

// STAND-IN(game): maps a point of the 320 x 200 logical screen in place and makes its port current:
// 3 inside the open dialog (x and y x 160 / 100, or the map formula while g_cityTileDrawMode is set),
// 1 in the status window (unchanged), 2 on the map (2x - 400 - g_mapScrollX, 2y - 16 - g_mapScrollY,
// g_mapOffscreenPort current), 0 nowhere (nothing changed). The mode in AL.
uint32_t MapLogicalPointToPort(uint32_t ret, FarPtr x, FarPtr y);
// STAND-IN(game): a horizontal or vertical logical line one unit thick, both ends included, filled
// in the EGA colour through the mapped port's device context; any other line draws nothing.
uint32_t DrawAxisAlignedLine(uint32_t ret, FarPtr port, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                             uint16_t colour);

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

// STAND-IN(game): the game's control classes are not registered yet; nothing is done.
uint32_t RegisterRandomControlClasses(uint32_t ret, uint16_t instance);
// STAND-IN(game): moves the inner rectangle, keeping its size, so that left = (outer.left +
// outer.right - width) >> 1 and top = (outer.top + outer.bottom - height) >> 1, in 16-bit signed
// arithmetic.
uint32_t CenterRectInRect(uint32_t ret, FarPtr outer, FarPtr inner);
