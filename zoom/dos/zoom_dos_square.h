// The DOS-art square painter's view of a square: everything its picture depends on, as one record
// the ring of pre-drawn squares compares whole to find squares to paint again.
#pragma once
#include <cstdint>

#include "zoom/zoom_routines.h"

struct SquareDescription {
  uint8_t unseen, reserved;
  int16_t draw_mode, terrain, layers;
  int16_t neighbour_terrain[8], side_terrain[4], neighbour_layers[8];
  uint8_t high_bit, special, hut, unexplored_sides;
  uint8_t city_shown, city_owner, city_size, city_flags;
  uint8_t unit_nation, unit_type, unit_status, unit_flags;
};
static_assert(sizeof(SquareDescription) == 60, "compared as one block");

void zoom_square_describe(const WorldSnapshot* s, int32_t x, int32_t y, SquareDescription* out);
// A column folded into 0..79.
int32_t zoom_square_wrap_x(int32_t x);

struct DosPort;
struct DosSurface;

// A DOS port over a surface for one square: the port, the square's origin in it (port units) and
// the dirty rectangle still to hand on (surface pixels; all 0 when none).
struct DosSquarePort {
  DosPort* port() { return reinterpret_cast<DosPort*>(port_bytes); }
  alignas(8) uint8_t port_bytes[32];
  int16_t square_x, square_y;
  int32_t pending[4];
};

// Sets p up for a square at surface pixel (x, y) clipped to clip and the surface, at the painters'
// scale; 0 when nothing is visible or there is no DOS engine. At scale 2 the origin keeps the
// square on whole DOS pixels; a square at an odd x or y counts "dos_odd".
int32_t zoom_dos_square_port(DosSquarePort* p, DosSurface* surface, const Rect& clip, int32_t x, int32_t y);
void zoom_dos_port_flush(DosSquarePort* p);

struct DosPiece;
// A style sheet's picture (kind, index) of the current DOS engine; none while the DOS data is not
// usable or the sheet lacks it.
const DosPiece* zoom_sheet_picture(int32_t kind, int32_t index);
// That picture at the square origin plus (dx, dy), colour 0 transparent, clipped to the port; a
// missing one counts "dos_no_art" and draws nothing.
void zoom_draw_sheet_picture(DosSquarePort* p, int32_t kind, int32_t index, int32_t dx, int32_t dy);
// Colour from becomes to over (x, y, w, h) from the square origin, clipped to the port.
void zoom_port_recolour_clipped(DosSquarePort* p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t from,
                                int32_t to);
// Each pixel of the rectangle (from the square origin) inside the port's clip, then the dirty
// rectangle handed on.
void zoom_dos_plot_rect(DosSquarePort* p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);
// The 16 x 16 block at (sx, sy) of SPRITES.PIC (kind 3, drawn in its EGA colour pairs) or SP299.PIC
// (any other kind) at the square origin, clipped to the port; a picture that is missing or not
// 320 x 200 counts "dos_no_art".
void zoom_dos_tile(DosSquarePort* p, int32_t kind, int32_t sx, int32_t sy);
// Fills (x, y, w, h) given on the port's doubled grid (two units a DOS pixel, from twice the
// square origin), clipped to the port and the surface, straight into the surface's pixels; the
// dirty rectangle is kept pending.
void zoom_dos_fine_fill(DosSquarePort* p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);
// A frame one grid unit wide around (x, y) to (x + w, y + h), both ends drawn.
void zoom_dos_fine_frame(DosSquarePort* p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);
// Plain text at (x, y) from the square origin, first in colour under one surface pixel further
// right, then in colour over it.
void zoom_dos_moved_text(DosSquarePort* p, const char* text, int32_t x, int32_t y, int32_t under, int32_t colour);
// A unit's order letter at (5, 5) of the square, raised over colour 17.
void zoom_dos_mark_letter(DosSquarePort* p, const char* text, int32_t colour);
// A DOS data table's word, 0 while the DOS data is not usable.
uint16_t zoom_dos_table_word(int32_t table, uint32_t row);
// The city box of square (x, y) on the square's port; in the fine style on the doubled grid.
void zoom_dos_city(DosSquarePort* p, const WorldSnapshot* s, int32_t x, int32_t y);
