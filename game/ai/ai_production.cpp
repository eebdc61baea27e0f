// Code segment 1078: the computer players' production re-choice, unloading squares and transports
// to emptied cities. The neighbours of an unloading square are not wrapped at the map's sides, as
// the squares the map routines are asked about.
#include "game/ai/ai_production.h"

#include "game/cities/cities_production.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kPeace = 0x0002;
// Added to a map column to reach the screen buffer's area whose pixels are compared with a
// nation's number.
constexpr uint16_t kWorkingNationColumn = 80;
constexpr uint32_t kUnitMoves = 4, kUnitCapacity = 16;
constexpr int16_t kNoUnits = -1;

int16_t unit_rule(uint32_t type, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + field)));
}

// The range check guards the table index: a human of -1 reads as 65535 and counts as no peace.
bool at_peace_with_human(uint16_t nation) {
  const uint16_t human = gg_read16(gg::g_humanPlayer);
  return human < kGgNations && (gg_read16(gg::g_diplomacyStatus, nation * kGgNations + human) & kPeace) != 0;
}

// Codes that are not units leave the tally alone, so callers can pass any production code. Each
// removal must be paired with an addition, or the nation's counts drift.
void count_in_production(uint16_t owner, int8_t code, int32_t change) {
  if (!production_is_unit(code)) return;
  const uint32_t i = owner * 28u + static_cast<uint32_t>(code);
  gg_write16(gg::g_unitsInProduction, i, u16(s16(gg_read16(gg::g_unitsInProduction, i)) + change));
}

}  // namespace

uint32_t AIReconsiderCityProduction(uint32_t ret, uint16_t nation, uint16_t body) {
  return fr_framed(VM_FN(AIReconsiderCityProduction), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AIReconsiderCityProduction);
    for (uint16_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord city = city_record(c);
      if (city.owner() != nation || city.is_free()) continue;
      // A body of -1 takes in every city of the nation and skips the body lookup.
      if (s16(body) == -1 || rt_call_caller_pops(GetBodyId, from, uint16_t{city.x()}, uint16_t{city.y()}) == body)
        rt_call_caller_pops(ReselectCityProduction, from, c);
    }
  });
}

uint32_t ReselectCityProduction(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(ReselectCityProduction), ret, [&](uint16_t) {
    const CityRecord c = city_record(city);
    const uint16_t owner = c.owner();
    // The old code has to be counted out before set_production replaces it. This also means the
    // choice is made with the city's own unit left out of the tally: with three Bombers under way,
    // one of them here, the chooser runs while the count stands at 2.
    count_in_production(owner, c.production_code(), -1);
    c.set_production(rt_call_caller_pops(ChooseCityProduction, VM_FROM(ReselectCityProduction), owner, city) & 0xFFu);
    count_in_production(owner, c.production_code(), +1);
  });
}

// Tries direction 0, the ship's own square, and its eight neighbours, and counts for each the land
// squares around it where a unit could step ashore. AX gets the direction with the most, or -1
// when no square qualifies.
uint32_t FindBestUnloadingDirection(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(FindBestUnloadingDirection), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(FindBestUnloadingDirection);
    const bool peace = at_peace_with_human(nation);
    const uint16_t human = gg_read16(gg::g_humanPlayer);
    const auto dir = [](const GameGlobal& g, uint32_t d) { return s16(gg_read16(g, d)); };
    const auto ocean = [&](int32_t sx, int32_t sy) {
      return rt_call_caller_pops(GetTerrainType, from, u16(sx), u16(sy)) == kGgTerrainOcean;
    };
    const auto empty = [&](int32_t sx, int32_t sy) {
      return s16(rt_call_caller_pops(GetTileUnitQor, from, u16(sx), u16(sy))) == kNoUnits;
    };
    // Starting at -1 lets an ocean square with no landing room still be chosen, so a result of -1
    // means that there was no usable ocean square at all.
    int16_t best = -1, result = -1;
    for (uint32_t d = 0; d <= 8; ++d) {
      const int32_t sx = s16(x) + dir(gg::g_dirDX, d), sy = s16(y) + dir(gg::g_dirDY, d);
      // Direction 0 is excused from the empty test because the ship itself stands there.
      if (!ocean(sx, sy) || (d != 0 && !empty(sx, sy))) continue;
      int16_t room = 0;
      for (uint32_t k = 1; k <= 8; ++k) {
        const int32_t nx = sx + dir(gg::g_dirDX, k), ny = sy + dir(gg::g_dirDY, k);
        if (ocean(nx, ny) || !empty(nx, ny)) continue;
        // While at peace with the human, land squares marked with his number do not count as
        // landing room.
        if (peace && rt_call_caller_pops(GetScreenBufferPixel, from, u16(nx + kWorkingNationColumn), u16(ny)) == human)
          continue;
        ++room;
      }
      // Ties keep the lower direction, so staying put wins over an equal neighbour: rooms of 3 at
      // 0, 3 at 2 and 4 at 5 give 5, but without the last the answer is 0.
      if (room > best) {
        best = room;
        result = static_cast<int16_t>(d);
      }
    }
    return rt_set_ax(u16(result));
  });
}

// Redirects every ship that fits, not just the nearest, and replaces any goto square it already
// had. Nation 0, the human and nations at peace with the human are passed over.
uint32_t SendAITransportsToEmptyCity(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(SendAITransportsToEmptyCity), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SendAITransportsToEmptyCity);
    const CityRecord target = city_record(city);
    const uint16_t human = gg_read16(gg::g_humanPlayer);
    for (uint16_t j = 1; j < kGgNations; ++j) {
      if (j == human || at_peace_with_human(j)) continue;
      for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
        const UnitRecord u = unit_record(j, s);
        // A non-zero capacity marks a transport, and a next unit in its stack shows that it is not
        // alone on its square. The ocean test that follows leaves out ships lying in a city.
        if (u.type() == kGgFreeSlot || unit_rule(u.type(), kUnitCapacity) == 0 || u.next_in_stack() == kGgFreeSlot)
          continue;
        if (rt_call_caller_pops(GetTerrainType, from, uint16_t{u.x()}, uint16_t{u.y()}) != kGgTerrainOcean) continue;
        const int16_t distance = s16(rt_call_caller_pops(MapDistance, from, uint16_t{u.x()}, uint16_t{target.x()},
                                                         uint16_t{u.y()}, uint16_t{target.y()}));
        // The limit is exclusive: a ship with 5 moves is sent from 14 squares away but not from
        // 15.
        if (distance >= 3 * unit_rule(u.type(), kUnitMoves)) continue;
        u.set_goto_x(target.x());
        u.set_goto_y(target.y());
      }
    }
  });
}
