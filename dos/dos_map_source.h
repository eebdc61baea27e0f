// The world-map routines the zoom layer hands every DOS engine instance (ops slot 53) for the
// city screen's map, yields, world inset and units. Squares are x, y of the 80 x 50 world: an x
// from -80 to 159 is brought into 0-79 by one turn of 80, a y outside 0-49 gives each routine's
// "none" answer and paints nothing. Any routine may be absent; callers then skip it.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct DosScreen;

struct DosMapSource {
  int32_t (*map_terrain)(int32_t x, int32_t y);           // 0-11 (10 ocean), -1 none
  int32_t (*map_improvements)(int32_t x, int32_t y);      // 2 irrigation, 4 mine, 8 road, 16 rail, 64 pollution
  int32_t (*map_has_special)(int32_t x, int32_t y);       // 1 with a special resource
  int32_t (*map_continent)(int32_t x, int32_t y);         // 0 none
  int32_t (*map_occupant_nation)(int32_t x, int32_t y);   // nation 0-7 of the units there, -1 none
  int32_t (*map_unit_at)(int32_t x, int32_t y, int32_t* nation);  // a unit index and its nation, -1 and -1 none
  int32_t (*map_explored)(int32_t x, int32_t y);          // bit n: nation n has seen the square
  // A 16 x 16 square at (px, py) in 320 x 200 units of the screen's page 0, clipped to the rectangle.
  void (*map_paint_square)(int32_t x, int32_t y, DosScreen* screen, int32_t px, int32_t py, const Rect* clip);
  void (*map_paint_square_unit)(int32_t x, int32_t y, DosScreen* screen, int32_t px, int32_t py, const Rect* clip);
  void (*map_paint_unit)(int32_t nation, int32_t unit, DosScreen* screen, int32_t px, int32_t py, const Rect* clip);
};
// The city screen's name for it.
using DosCityMapSource = DosMapSource;

// The unit painter the replica dialogs' stack list draws its rows' pictures with (ops slot 52): the
// unit (nation, slot) at (x, y) of the surface, inside the clip rectangle.
struct DosSurface;
using DosMapDrawHook = void (*)(int32_t nation, int32_t unit, DosSurface* surface, int32_t x, int32_t y,
                                const Rect* clip);
