// STAND-IN(game): ShowTextDialog, DrawShapeAndFlush, RedrawMapSquare, DrawUnit, SetQorFont and
// DrawTileOpaque until the map's dialog, drawing and tile segments arrive; they keep a note of each
// call instead of showing or drawing.
#include "game/map/map_standins.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"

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

uint32_t DrawShapeAndFlush(uint32_t ret, FarPtr port, uint16_t x, uint16_t y, uint16_t shape) {
  MapStandinNotes& n = map_standin_notes;
  ++n.shapes;
  n.shape_port = port;
  n.shape_x = static_cast<int16_t>(x);
  n.shape_y = static_cast<int16_t>(y);
  n.shape = shape;
  return vm_regs.ax;
}

uint32_t RedrawMapSquare(uint32_t ret, uint16_t x, uint16_t y) {
  map_standin_notes.redrawn.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y));
  return vm_regs.ax;
}

uint32_t DrawUnit(uint32_t ret, uint16_t nation, uint16_t unit) {
  map_standin_notes.drawn_units.emplace_back(nation, unit);
  return rt_set_ax(1);
}

uint32_t SetQorFont(uint32_t ret, uint16_t font) {
  gg_write16(gg::g_currentFontIndex, 0, font);
  return vm_regs.ax;
}

uint32_t DrawTileOpaque(uint32_t ret, uint16_t shape, FarPtr port, uint16_t x, uint16_t y) {
  MapStandinNotes& n = map_standin_notes;
  ++n.opaque_tiles;
  n.opaque_port = port;
  n.opaque_x = static_cast<int16_t>(x);
  n.opaque_y = static_cast<int16_t>(y);
  n.opaque_shape = shape;
  return vm_regs.ax;
}
