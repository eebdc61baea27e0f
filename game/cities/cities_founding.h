// Code segment 1040 (founding, disasters, score): a city founded on a square, and the one random
// disaster or riot that may strike a city each turn. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/units/units_goto.h"
#include "machine/runtime/rt_call.h"

// The new city's number, or -1 when every record is in use (the human is told) or the human
// cancelled the name (its entry stays taken). The unit word is not read.
uint32_t FoundCity(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t x, uint16_t y, uint16_t size);
// One draw of ten: seven disasters by the terrain around the city, the advances its owner knows and
// the improvements it lacks, or a riot in an unhappy city, which may go over to a happier nation.
uint32_t ProcessCityDisaster(uint32_t ret, uint16_t city);

// Host code shared by founding and destruction: the squares of direction entries first to last
// around (x, y), the column wrapped and the rows off the map skipped, so that the site layer's
// second copy below row 49 is never reached. fn(entry, column, row).
template <class Fn>
void for_each_site_square(uint32_t from, int16_t x, int16_t y, uint16_t first, uint16_t last, Fn&& fn) {
  using game_words::s16;
  using game_words::u16;
  for (uint16_t d = first; d <= last; ++d) {
    const int16_t row = s16(u16(y + s16(gg_read16(gg::g_dirDY, d))));
    if (row < 0 || row >= static_cast<int16_t>(kGgMapHeight)) continue;
    const int16_t column = s16(rt_call_caller_pops(WrapMapX, from, u16(x + s16(gg_read16(gg::g_dirDX, d)))));
    fn(d, column, row);
  }
}
